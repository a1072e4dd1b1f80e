#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class BoxCollider;
}

// A miss zone of the bonus stage: every bonus egg landing here ends the combo.
class ComboReset : public engine::Component {
public:
    // Also show the "ComboReset" effect at the missed egg.
    bool comboResetParticle = false;
    engine::Ref<engine::BoxCollider> box;

    void start() override;
    void onTriggerEnter(const engine::ContactEvent& contact) override;

    static constexpr float kEffectSeconds = 2.0f;
};
