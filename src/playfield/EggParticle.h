#pragma once

#include "foundation/Enums.h"
#include "platform/core/Component.h"

// A water surface: the player's egg dipping in splashes once per dip.
class EggParticle : public engine::Component {
public:
    Enums::PARTICLE particleType = Enums::PARTICLE::BLUE_SPLASH;
    // True while the egg is in the water after a splash.
    bool isSplash = false;

    void onTriggerEnter(const engine::ContactEvent& contact) override;
    void onTriggerExit(const engine::ContactEvent& contact) override;

    static constexpr float kEffectSeconds = 2.0f;
};
