#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/HingeJoint.h"

namespace engine {
class Camera;
}

// A motorised flipper on a hinge joint. A press in the lower 70 % of the screen
// reverses the motor and counts toward the giant-egg help; holding it there while
// the hand waits with the egg drops the egg; a release runs the motor forward.
class FlipNoTween : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;
    // Motor speed magnitude, degrees per second.
    float speed = 200.0f;
    engine::Ref<engine::HingeJoint> joint;
    // Working copy of the joint's motor; only its speed changes.
    engine::JointMotor motor{};

    void start() override;
    void update() override;

    // Presses at or below this share of the screen height act on the play field.
    static constexpr float kPlayFieldTop = 0.7f;
};
