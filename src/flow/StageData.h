#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

class Magnet;

// Sits on the root of every stage template: where the hand starts and stops,
// where the pan goes, and what kind of stage it is.
class StageData : public engine::Component {
public:
    // Where the hand is spawned and returns to after the drop.
    engine::Ref<engine::SceneObject> startPoint;
    // Where the hand stops before it can drop the egg.
    engine::Ref<engine::SceneObject> endPoint;
    // Where the pan is placed.
    engine::Ref<engine::SceneObject> panPoint;
    // Water stage: no black-out or sticky-wall stage is made of it.
    bool isWater = false;
    // Magnet world.
    bool isMagnet = false;
    // The stage's magnets, filled by Init.
    std::vector<engine::Ref<Magnet>> magnets;

    // Collects the active magnets on this object and beneath it, in hierarchy order.
    void Init();
};
