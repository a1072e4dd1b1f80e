#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "playfield/EggContacts.h"

namespace engine {
class Rigidbody;
}

// A tweened flipper: a press (space or the primary pointer) turns it quickly to
// 7.5 degrees and kicks the egg resting on it; a release turns it back to 20.
class Flip : public engine::Component {
public:
    // True while any part of the player's egg touches the flipper; obj is then
    // the body of a part that touches.
    bool isOn = false;
    engine::Ref<engine::Rigidbody> obj;
    float forcePower = 5.0f;

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::ContactEvent& contact) override;
    void onCollisionExit(const engine::ContactEvent& contact) override;

    static constexpr float kStartAngle = -20.0f;
    static constexpr float kPressedAngle = 7.5f;
    static constexpr float kReleasedAngle = 20.0f;
    static constexpr float kPressSeconds = 0.15f;
    static constexpr float kReleaseSeconds = 0.5f;
    // The swish of a swing (both kinds of flipper): its volume, and the least
    // time between two, so the flippers of one press sound once.
    static constexpr float kSwingVolume = 0.6f;
    static constexpr double kSwingGap = 0.1;

private:
    EggContacts egg_;
};
