#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

// The lights beside a switchable magnet: a signal lamp and two sparks that
// show while the magnet is switched on.
class MagnetBar : public engine::Component {
public:
    // The effects, each an object that shows while it plays.
    engine::Ref<engine::SceneObject> signal;
    std::vector<engine::Ref<engine::SceneObject>> electricMagnet;

    MagnetBar() : electricMagnet(2) {}

    // True plays the signal and both sparks; false stops all three.
    void SetSignal(bool isActive);
};
