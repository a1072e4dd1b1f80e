#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class BoxCollider;
}

// A zone of a magnet world: the egg passing through it switches on every South
// magnet in play.
class MagnetTrigger : public engine::Component {
public:
    // The zone's trigger collider on the same object, found on the first frame.
    engine::Ref<engine::BoxCollider> boxCollider;

    void start() override;
    void onTriggerEnter(const engine::ContactEvent& contact) override;
};
