#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class b2Joint;

namespace engine {

class PhysicsWorld;
class Rigidbody;

// The motor part of a hinge: speed in degrees per second (counterclockwise
// positive, of this body relative to the connected one) and the largest torque
// (N m) it may use to hold that speed.
struct JointMotor {
    float motorSpeed = 0;
    float maxMotorTorque = 10000;
    bool operator==(const JointMotor&) const = default;
};

// Pins the body on this object to a connected body (or to a fixed point of the
// world when there is none) at an anchor, letting it turn about it. Angles are
// this body's rotation relative to the connected one, in degrees, counterclockwise
// positive, measured from the pose the two had when the joint was made. The joint
// exists while this component and both bodies exist; it is made again when they
// come back.
class HingeJoint : public Component {
public:
    HingeJoint() = default;
    ~HingeJoint() override;

    // The body this one hangs on; null pins it to the world.
    Ref<Rigidbody> connectedBody() const { return connectedBody_; }
    void setConnectedBody(Ref<Rigidbody> body);

    // The pivot in this object's local units.
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 anchor);
    // With auto configuration (the default) the connected anchor is the same
    // world point as the anchor when the joint is made; otherwise it is given in
    // the connected object's local units (world units with no connected body).
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(Vec2 anchor);
    bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void setAutoConfigureConnectedAnchor(bool automatic);
    // Whether the two joined bodies collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool enable);

    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool use);
    float lowerAngle() const { return lowerAngle_; }
    float upperAngle() const { return upperAngle_; }
    void setLimits(float lowerDegrees, float upperDegrees);

    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool use);
    JointMotor motor() const { return {motorSpeed_, maxMotorTorque_}; }
    void setMotor(JointMotor motor);
    void setMotorSpeed(float degreesPerSecond);
    void setMaxMotorTorque(float torque);

    // The current angle and turning speed (degrees, degrees per second); 0 while
    // the joint does not exist.
    float jointAngle() const;
    float jointSpeed() const;
    // The torque the motor applied in the last step (N m).
    float motorTorque() const;
    bool simulated() const { return joint_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    static const bool registered_;

    void apply();
    // The limits as the simulation takes them (radians, lower first).
    float lowerLimitRadians() const;
    float upperLimitRadians() const;

    Ref<Rigidbody> connectedBody_;
    Vec2 anchor_{};
    Vec2 connectedAnchor_{};
    bool autoConnectedAnchor_ = true;
    bool enableCollision_ = false;
    bool useLimits_ = false;
    float lowerAngle_ = 0;
    float upperAngle_ = 359;
    bool useMotor_ = false;
    float motorSpeed_ = 0;         // degrees per second
    float maxMotorTorque_ = 10000; // N m

    PhysicsWorld* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    bool live_ = false;
};

} // namespace engine
