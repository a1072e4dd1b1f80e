#pragma once

#include "platform/core/Component.h"

// Sits on the egg's root and hears its parts' collisions (passed on by their
// relays): a knock on a plank, wall or flipper sounds as hard as it was, a
// hard one also gives a short vibration. Knocks closer together than `minGap`
// sound once, so an egg rolling along a plank does not buzz. It only listens:
// the egg's flight is the same with or without it.
class EggImpact : public engine::Component {
public:
    // Speeds along the contact normal, in units per second: below `minSpeed` a
    // touch is silent, from `fullSpeed` on it sounds at full volume, from
    // `hardSpeed` on it vibrates too.
    float minSpeed = 1.5f;
    float fullSpeed = 10.0f;
    float hardSpeed = 7.0f;
    double minGap = 0.09;
    // The quietest knock that sounds, as a share of full volume.
    static constexpr float kQuietest = 0.2f;
    static constexpr int kHardHitMs = 10;

    void onCollisionEnter(const engine::ContactEvent& contact) override;

    // The volume of a knock at `speed`, or 0 for a touch too soft to hear.
    float VolumeFor(float speed) const;
};
