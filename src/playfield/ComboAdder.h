#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class BoxCollider;
class SceneObject;
} // namespace engine

// The catch zone of the bonus-stage bucket: every bonus egg ("Egg") falling in
// raises the combo, celebrates, shows the count and beats the record when it can.
class ComboAdder : public engine::Component {
public:
    engine::Ref<engine::SceneObject> particleSpawn;
    engine::Ref<engine::SceneObject> confettiSpawn;
    // The zone; taken from this object on the first frame when not set.
    engine::Ref<engine::BoxCollider> box;

    void start() override;
    void onTriggerEnter(const engine::ContactEvent& contact) override;

    static constexpr float kEffectSeconds = 2.0f;
};
