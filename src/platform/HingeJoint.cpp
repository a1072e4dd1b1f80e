/*
 * Wraps a Box2D revolute joint that exists only while the physics world has made one. Setters
 * store their value first, so it is kept even without a joint. Limits and motor settings then go
 * to the live joint through apply, while anchors, body and collision changes make the joint again
 * through setConnectedBody.
 */
#include "platform/HingeJoint.h"

#include <box2d/box2d.h>

#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"

#include <utility>

namespace engine {

namespace {
// The cast is unchecked, so the joint passed in must be a revolute one.
b2RevoluteJoint* revolute(b2Joint* j) { return static_cast<b2RevoluteJoint*>(j); }
} // namespace

HingeJoint::~HingeJoint() {
    if (world_) world_->removeJoint(*this);
}

void HingeJoint::onEnable() {
    live_ = true;
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->addJoint(*this);
}

void HingeJoint::onDisable() {
    live_ = false;
    if (world_) world_->removeJoint(*this);
}

// Geometry changes make the joint again from the bodies' current poses.
void HingeJoint::setConnectedBody(Ref<Rigidbody> body) {
    connectedBody_ = body;
    if (world_) {
        // Copied because removeJoint may clear world_ before addJoint is called.
        PhysicsWorld* w = world_;
        w->removeJoint(*this);
        w->addJoint(*this);
    }
}

void HingeJoint::setAnchor(Vec2 anchor) {
    anchor_ = anchor;
    if (joint_) setConnectedBody(connectedBody_);
}

void HingeJoint::setConnectedAnchor(Vec2 anchor) {
    connectedAnchor_ = anchor;
    // While the anchor is automatic the given value is only stored, and it takes effect once
    // automatic mode is turned off.
    if (joint_ && !autoConnectedAnchor_) setConnectedBody(connectedBody_);
}

void HingeJoint::setAutoConfigureConnectedAnchor(bool automatic) {
    if (automatic == autoConnectedAnchor_) return;
    autoConnectedAnchor_ = automatic;
    if (joint_) setConnectedBody(connectedBody_);
}

void HingeJoint::setEnableCollision(bool enable) {
    if (enable == enableCollision_) return;
    enableCollision_ = enable;
    if (joint_) setConnectedBody(connectedBody_);
}

void HingeJoint::setUseLimits(bool use) {
    useLimits_ = use;
    apply();
}

void HingeJoint::setLimits(float lowerDegrees, float upperDegrees) {
    // Box2D requires lower <= upper, so limits of 30 and -10 are stored as -10 and 30.
    if (upperDegrees < lowerDegrees) std::swap(lowerDegrees, upperDegrees);
    lowerAngle_ = lowerDegrees;
    upperAngle_ = upperDegrees;
    apply();
}

void HingeJoint::setUseMotor(bool use) {
    useMotor_ = use;
    apply();
}

void HingeJoint::setMotor(JointMotor motor) {
    motor_ = motor;
    apply();
}

void HingeJoint::setMotorSpeed(float degreesPerSecond) {
    motor_.motorSpeed = degreesPerSecond;
    apply();
}

void HingeJoint::setMaxMotorTorque(float torque) {
    motor_.maxMotorTorque = torque;
    apply();
}

float HingeJoint::jointAngle() const { return joint_ ? revolute(joint_)->GetJointAngle() * kRadToDeg : 0.0f; }

float HingeJoint::jointSpeed() const { return joint_ ? revolute(joint_)->GetJointSpeed() * kRadToDeg : 0.0f; }

float HingeJoint::motorTorque() const {
    // Box2D wants the inverse time step here: 1 / 0.02 is 50 steps per second.
    return joint_ ? revolute(joint_)->GetMotorTorque(1.0f / 0.02f) : 0.0f;
}

void HingeJoint::apply() {
    if (!joint_) return;
    b2RevoluteJoint* r = revolute(joint_);
    r->EnableLimit(useLimits_);
    r->SetLimits(lowerAngle_ * kDegToRad, upperAngle_ * kDegToRad);
    r->EnableMotor(useMotor_);
    r->SetMotorSpeed(motor_.motorSpeed * kDegToRad);
    r->SetMaxMotorTorque(motor_.maxMotorTorque);
    // Sleeping bodies are not simulated, so both are woken for the new settings to act.
    r->GetBodyA()->SetAwake(true);
    r->GetBodyB()->SetAwake(true);
}

} // namespace engine
