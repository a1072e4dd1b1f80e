/*
 * Keeps a body's settings in fields and passes them on to a Box2D body while one exists. Enabling
 * hands the component to the engine's physics world and disabling takes it out again; without a
 * body, velocities are kept in the fields and forces are dropped. Everything that touches mass
 * ends in fitMass, because Box2D recomputes mass from the shapes on several calls. Angles are
 * degrees here and radians in Box2D, so they are converted on the way in and out.
 */
#include "platform/physics/Rigidbody.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

namespace {
b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }
} // namespace

// The && chain runs left to right, so both enums have their names before the fields that use them
// are defined. Joining flags with | gives an integer, hence the casts.
const bool Rigidbody::registered_ =
    ComponentRegistry::defineEnum<BodyType>(
        {{BodyType::Dynamic, "Dynamic"}, {BodyType::Kinematic, "Kinematic"}, {BodyType::Static, "Static"}}) &&
    ComponentRegistry::defineEnum<Rigidbody::Constraints>(
        {{FreezeNone, "FreezeNone"},
         {FreezePositionX, "FreezePositionX"},
         {FreezePositionY, "FreezePositionY"},
         {FreezePosition, "FreezePosition"},
         {FreezeRotation, "FreezeRotation"},
         {static_cast<Constraints>(FreezePositionX | FreezeRotation), "FreezePositionXAndRotation"},
         {static_cast<Constraints>(FreezePositionY | FreezeRotation), "FreezePositionYAndRotation"},
         {FreezeAll, "FreezeAll"}}) &&
    ComponentRegistry::define<Rigidbody>("Rigidbody")
        .field("bodyType", &Rigidbody::type_)
        .field("gravityScale", &Rigidbody::gravityScale_, {-1000, 1000})
        .field("mass", &Rigidbody::mass_, {0, 1e6f})
        .field("useAutoMass", &Rigidbody::useAutoMass_)
        .field("inertia", &Rigidbody::inertia_, {0, 1e9f})
        .field("linearDamping", &Rigidbody::linearDamping_, {0, 1e4f})
        .field("angularDamping", &Rigidbody::angularDamping_, {0, 1e4f})
        .field("constraints", &Rigidbody::constraints_)
        .field("bullet", &Rigidbody::bullet_)
        .field("continuous", &Rigidbody::continuous_)
        .field("startAwake", &Rigidbody::startAwake_);

Rigidbody::~Rigidbody() {
    // The world lists its bodies by raw pointer, so a component that is still registered must
    // leave before its memory goes.
    if (world_) world_->removeBody(*this);
}

void Rigidbody::onEnable() {
    // Set even when the engine has no world, so it records being enabled, not having a body.
    live_ = true;
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->addBody(*this);
}

void Rigidbody::onDisable() {
    live_ = false;
    if (world_) world_->removeBody(*this);
}

void Rigidbody::setBodyType(BodyType type) {
    if (type == type_) return;
    type_ = type;
    if (!body_) return;
    body_->SetType(type == BodyType::Dynamic     ? b2_dynamicBody
                   : type == BodyType::Kinematic ? b2_kinematicBody
                                                 : b2_staticBody);
    // Box2D's SetType resets the mass to the one from the shapes, so the given mass has to be put
    // back.
    applyMass();
}

Vec2 Rigidbody::velocity() const { return body_ ? fromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(Vec2 v) {
    // A frozen axis takes no velocity: with X frozen, (3, 2) becomes (0, 2).
    if (freezePositionX()) v.x = 0;
    if (freezePositionY()) v.y = 0;
    if (body_) {
        body_->SetLinearVelocity(toB2(v));
    } else {
        velocity_ = v;
    }
}

float Rigidbody::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : angularVelocity_; }

void Rigidbody::setAngularVelocity(float degreesPerSecond) {
    if (freezeRotation()) degreesPerSecond = 0;
    if (body_) {
        body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
    } else {
        angularVelocity_ = degreesPerSecond;
    }
}

void Rigidbody::setGravityScale(float scale) {
    if (scale == gravityScale_) return;
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // Box2D does not wake a body for a new gravity scale, and a sleeping one would go on
        // resting under the old balance.
        body_->SetAwake(true);
    }
}

float Rigidbody::mass() const {
    // With auto mass on, the body's mass can differ from mass_; bodies that are not dynamic have
    // no mass in Box2D, so they report the setting.
    if (body_ && type_ == BodyType::Dynamic) return body_->GetMass();
    return mass_;
}

void Rigidbody::setMass(float kilograms) {
    // Written as a negated test so that NaN is caught along with zero and negative values; all
    // become 0.0001 kg.
    if (!(kilograms > 0)) kilograms = 1e-4f;
    mass_ = kilograms;
    applyMass();
}

void Rigidbody::setUseAutoMass(bool automatic) {
    useAutoMass_ = automatic;
    applyMass();
}

void Rigidbody::setInertia(float kilogramMetres2) {
    // Counts only for a dynamic body without auto mass whose shapes give no inertia; see fitMass.
    inertia_ = kilogramMetres2;
    applyMass();
}

void Rigidbody::setLinearDamping(float damping) {
    linearDamping_ = damping;
    if (body_) body_->SetLinearDamping(damping);
}

void Rigidbody::setAngularDamping(float damping) {
    angularDamping_ = damping;
    if (body_) body_->SetAngularDamping(damping);
}

void Rigidbody::setConstraints(unsigned constraints) {
    // Drops bits outside the known flags before the value is cast to the enum.
    constraints &= FreezeAll;
    const unsigned before = constraints_;
    constraints_ = static_cast<Constraints>(constraints);
    if (!body_) {
        if (freezePositionX()) velocity_.x = 0;
        if (freezePositionY()) velocity_.y = 0;
        if (freezeRotation()) angularVelocity_ = 0;
        return;
    }
    // The exclusive or leaves the bits that changed, so the mass is refitted only when the
    // rotation freeze was switched on or off.
    if ((before ^ constraints) & FreezeRotation) applyFixedRotation();
    b2Vec2 v = body_->GetLinearVelocity();
    if (freezePositionX()) v.x = 0;
    if (freezePositionY()) v.y = 0;
    body_->SetLinearVelocity(v);
    if (freezeRotation()) body_->SetAngularVelocity(0);
    // A lifted freeze lets the body move again at once.
    if (before & ~constraints) body_->SetAwake(true);
}

void Rigidbody::setBullet(bool bullet) {
    bullet_ = bullet;
    if (body_) body_->SetBullet(bullet);
}

void Rigidbody::sleep() {
    if (body_) {
        body_->SetAwake(false);
    } else {
        // Without a body the request is kept as the starting state; with one, startAwake_ stays as
        // it was.
        startAwake_ = false;
    }
}

void Rigidbody::wakeUp() {
    if (body_) {
        body_->SetAwake(true);
    } else {
        startAwake_ = true;
    }
}

bool Rigidbody::isAwake() const { return body_ ? body_->IsAwake() : false; }

void Rigidbody::addForce(Vec2 force, ForceMode mode) {
    // Without a body the push is lost, not saved for later. An impulse changes the velocity at
    // once, while a force acts over the next step: on 2 kg, an impulse of 10 adds 5 m/s, but a
    // force of 10 adds 0.1 m/s in a 0.02 s step.
    if (!body_) return;
    if (mode == ForceMode::Impulse) {
        body_->ApplyLinearImpulseToCenter(toB2(force), true);
    } else {
        body_->ApplyForceToCenter(toB2(force), true);
    }
}

void Rigidbody::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode) {
    if (!body_) return;
    if (mode == ForceMode::Impulse) {
        // A point away from the centre of mass also makes the body spin.
        body_->ApplyLinearImpulse(toB2(force), toB2(worldPoint), true);
    } else {
        body_->ApplyForce(toB2(force), toB2(worldPoint), true);
    }
}

void Rigidbody::addTorque(float torque, ForceMode mode) {
    // Torque is passed on unconverted, so an angular impulse of 1 on an inertia of 0.5 adds 2
    // radians per second, about 115 in the degrees of angularVelocity().
    if (!body_) return;
    if (mode == ForceMode::Impulse) {
        body_->ApplyAngularImpulse(torque, true);
    } else {
        body_->ApplyTorque(torque, true);
    }
}

Vec2 Rigidbody::position() const { return body_ ? fromB2(body_->GetPosition()) : object().position().xy(); }

// Box2D does not wrap the angle, so a body that made two full turns reads 720.
float Rigidbody::rotation() const { return body_ ? body_->GetAngle() * kRadToDeg : object().rotation(); }

Vec2 Rigidbody::worldCenterOfMass() const { return body_ ? fromB2(body_->GetWorldCenter()) : position(); }

Vec2 Rigidbody::pointVelocity(Vec2 worldPoint) const {
    // Includes the part that comes from spin; without a body only the stored linear velocity is
    // returned.
    return body_ ? fromB2(body_->GetLinearVelocityFromWorldPoint(toB2(worldPoint))) : velocity_;
}

void Rigidbody::applyFixedRotation() {
    if (!body_) return;
    body_->SetFixedRotation(freezeRotation());
    // SetFixedRotation recomputes the mass from the shapes, which would discard the given one.
    applyMass();
}

void Rigidbody::applyMass() {
    if (body_) fitMass(body_, mass_, useAutoMass_, inertia_);
}

// The simulation sizes a body's mass from its shapes; unless auto mass is on,
// the mass is set to the given one with the inertia scaled alike.
void Rigidbody::fitMass(b2Body* body, float kilograms, bool automatic, float shapelessInertia) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    // Starting from the shapes each time removes the previous override, so switching auto mass on
    // brings back their own mass.
    body->ResetMassData();
    if (automatic) return;
    b2MassData md;
    body->GetMassData(&md);
    const float m = kilograms;
    const float c2 = md.center.x * md.center.x + md.center.y * md.center.y;
    float centroidal = 0;
    if (md.mass > 0) {
        // Box2D gives the inertia about the body's origin, so the offset part is taken off before
        // scaling. A 1 kg unit box centred at (2, 0) has 4.167 there and 0.167 about its centre;
        // at 3 kg the latter becomes 0.5.
        centroidal = std::max(0.0f, (md.I - md.mass * c2) * (m / md.mass));
    } else {
        md.center.SetZero();
    }
    md.mass = m;
    const float offsetTerm = m * (md.center.x * md.center.x + md.center.y * md.center.y);
    // Keep the centroidal part clear of rounding against the offset term.
    if (centroidal > 0) centroidal = std::max(centroidal, offsetTerm * 1e-5f);
    // A body whose shapes give it no inertia (none at all, say) takes the given
    // one, so that it can still turn when joints or torques act on it.
    if (centroidal <= 0) centroidal = std::max(0.0f, shapelessInertia);
    // SetMassData expects inertia about the origin again and subtracts the offset itself: the box
    // above passes 0.5 + 12 = 12.5. The remainder must stay positive, or Box2D asserts.
    md.I = centroidal > 0 ? centroidal + offsetTerm : 0.0f;
    body->SetMassData(&md);
}

} // namespace engine
