/*
 * Keeps a hinge's settings in degrees and passes them to a Box2D revolute joint while one exists.
 * Enabling hands the component to the physics world, which makes the joint once the bodies are
 * there; disabling or destroying takes it out again. A change of anchor, connected body or
 * collision flag leaves and re-enters the world to get a new joint, while limits and motor values
 * go into the existing joint through one shared method. Values set while there is no joint are
 * stored and used when the next one is made.
 */
#include "platform/physics/HingeJoint.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {
// The cast is unchecked and holds because the world makes only revolute joints for this component.
b2RevoluteJoint* revolute(b2Joint* j) { return static_cast<b2RevoluteJoint*>(j); }
} // namespace

const bool HingeJoint::registered_ = ComponentRegistry::define<HingeJoint>("HingeJoint")
                                         .field("connectedBody", &HingeJoint::connectedBody_)
                                         .field("anchor", &HingeJoint::anchor_, {-1e4f, 1e4f})
                                         .field("connectedAnchor", &HingeJoint::connectedAnchor_, {-1e4f, 1e4f})
                                         .field("autoConfigureConnectedAnchor", &HingeJoint::autoConnectedAnchor_)
                                         .field("enableCollision", &HingeJoint::enableCollision_)
                                         .field("useLimits", &HingeJoint::useLimits_)
                                         .field("lowerAngle", &HingeJoint::lowerAngle_, {-1e5f, 1e5f})
                                         .field("upperAngle", &HingeJoint::upperAngle_, {-1e5f, 1e5f})
                                         .field("useMotor", &HingeJoint::useMotor_)
                                         .field("motorSpeed", &HingeJoint::motorSpeed_, {-1e6f, 1e6f})
                                         .field("maxMotorTorque", &HingeJoint::maxMotorTorque_, {0, 1e9f});

HingeJoint::~HingeJoint() {
    // Null when the component was disabled before or the world has let go of it, so nothing is
    // left to remove.
    if (world_) world_->removeJoint(*this);
}

void HingeJoint::onEnable() {
    live_ = true;
    // Without a world the component just stays marked live; a world made later looks for live
    // hinges and adds them.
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
        // removeJoint clears world_, so the pointer is kept for the addJoint that follows.
        // addJoint returns at once while world_ is set, which is why the removal comes first.
        PhysicsWorld* w = world_;
        w->removeJoint(*this);
        w->addJoint(*this);
    }
}

void HingeJoint::setAnchor(Vec2 anchor) {
    anchor_ = anchor;
    // Passing the unchanged body has the joint made again with the new anchor.
    if (joint_) setConnectedBody(connectedBody_);
}

void HingeJoint::setConnectedAnchor(Vec2 anchor) {
    connectedAnchor_ = anchor;
    // In automatic mode the stored value is not read, so the joint can stay.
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
    lowerAngle_ = lowerDegrees;
    upperAngle_ = upperDegrees;
    apply();
}

void HingeJoint::setUseMotor(bool use) {
    useMotor_ = use;
    apply();
}

void HingeJoint::setMotor(JointMotor motor) {
    motorSpeed_ = motor.motorSpeed;
    maxMotorTorque_ = motor.maxMotorTorque;
    apply();
}

void HingeJoint::setMotorSpeed(float degreesPerSecond) {
    motorSpeed_ = degreesPerSecond;
    apply();
}

void HingeJoint::setMaxMotorTorque(float torque) {
    maxMotorTorque_ = torque;
    apply();
}

float HingeJoint::jointAngle() const { return joint_ ? revolute(joint_)->GetJointAngle() * kRadToDeg : 0.0f; }

float HingeJoint::jointSpeed() const { return joint_ ? revolute(joint_)->GetJointSpeed() * kRadToDeg : 0.0f; }

float HingeJoint::motorTorque() const {
    // Box2D takes the inverse of the time step to turn the last step's impulse into a torque: a
    // step of 0.02 s gives 50.
    return joint_ ? revolute(joint_)->GetMotorTorque(1.0f / Time::fixedDeltaTime()) : 0.0f;
}

// Limits given the wrong way round (a template may) are taken in order.
float HingeJoint::lowerLimitRadians() const { return std::min(lowerAngle_, upperAngle_) * kDegToRad; }
// With 30 and -30 stored the joint gets -30 to 30 degrees, while lowerAngle() still returns 30.
float HingeJoint::upperLimitRadians() const { return std::max(lowerAngle_, upperAngle_) * kDegToRad; }

// The simulation's setters wake the bodies only when a value really changes, so
// applying the same motor every frame lets a resting flipper sleep.
void HingeJoint::apply() {
    if (!joint_) return;
    b2RevoluteJoint* r = revolute(joint_);
    r->EnableLimit(useLimits_);
    r->SetLimits(lowerLimitRadians(), upperLimitRadians());
    r->EnableMotor(useMotor_);
    r->SetMotorSpeed(motorSpeed_ * kDegToRad);
    // A negative torque counts as zero: the motor stays on but has no strength.
    r->SetMaxMotorTorque(std::max(0.0f, maxMotorTorque_));
}

} // namespace engine
