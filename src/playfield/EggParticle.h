#pragma once

#include "foundation/Enums.h"
#include "platform/core/Component.h"
#include "playfield/EggContacts.h"

// A water surface: the player's egg dipping in splashes once per dip.
class EggParticle : public engine::Component {
public:
    Enums::PARTICLE particleType = Enums::PARTICLE::BLUE_SPLASH;
    // True while the egg is in the water after a splash.
    bool isSplash = false;

    void onTriggerEnter(const engine::ContactEvent& contact) override;
    void onTriggerExit(const engine::ContactEvent& contact) override;

    static constexpr float kEffectSeconds = 2.0f;

private:
    // The egg's parts in the water: a dip ends when the last one is out.
    EggContacts egg_;
};
