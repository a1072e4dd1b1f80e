/*
 * Rebuilds the bodies, fixtures and hinge joints of a live Box2D world in a second b2World that is
 * stepped on its own. The constructor does all the copying, bodies before joints, since a joint
 * needs the copies of both its bodies. The addresses of the engine objects travel along as user
 * data: they are the keys for looking up poses and motors, and they name the colliders in the
 * contact reports.
 */
#include "support/PhysicsReplica.h"

#include <box2d/box2d.h>

#include <stdexcept>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

// Box2D calls this from inside Step, so the owner's report list grows during a step and keeps
// growing until it is cleared.
class PhysicsReplica::Listener : public b2ContactListener {
public:
    explicit Listener(std::vector<Report>& out) : out_(out) {}
    void BeginContact(b2Contact* c) override { note(c, true); }
    void EndContact(b2Contact* c) override { note(c, false); }

private:
    void note(b2Contact* c, bool begin) {
        out_.push_back({reinterpret_cast<const Collider*>(c->GetFixtureA()->GetUserData().pointer),
                        reinterpret_cast<const Collider*>(c->GetFixtureB()->GetUserData().pointer), begin});
    }
    std::vector<Report>& out_;
};

namespace {

// The simulation keeps its lists newest first; copies are made oldest first.
template <class T, class Next>
std::vector<T*> oldestFirst(T* head, Next next) {
    std::vector<T*> out;
    // Each node goes to the front: bodies made as 1, 2, 3 are listed 3, 2, 1 and come out as 1, 2,
    // 3.
    for (T* p = head; p; p = next(p)) out.insert(out.begin(), p);
    return out;
}

} // namespace

PhysicsReplica::PhysicsReplica(PhysicsWorld& source)
    : world_(std::make_unique<b2World>(source.nativeWorld().GetGravity())),
      listener_(std::make_unique<Listener>(reports_)) {
    // The poses below are read straight from the native bodies, so pending code moves must reach
    // those first.
    source.syncTransforms();
    world_->SetContactListener(listener_.get());
    // Includes bodies without a Rigidbody, which bodies_ leaves out but a joint may still hold.
    std::unordered_map<const b2Body*, b2Body*> copyOf;

    for (b2Body* b : oldestFirst(source.nativeWorld().GetBodyList(), [](b2Body* x) { return x->GetNext(); })) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        def.userData.pointer = b->GetUserData().pointer;
        b2Body* copy = world_->CreateBody(&def);
        copyOf[b] = copy;

        for (b2Fixture* f : oldestFirst(b->GetFixtureList(), [](b2Fixture* x) { return x->GetNext(); })) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            fd.userData.pointer = f->GetUserData().pointer;
            copy->CreateFixture(&fd);
        }
        // Must follow the fixtures: creating one with a positive density makes Box2D recompute the
        // body's mass, replacing what is given here.
        if (auto* rb = reinterpret_cast<const Rigidbody*>(b->GetUserData().pointer)) {
            rb->giveMassTo(copy);
            bodies_[rb] = copy;
        }
    }

    for (b2Joint* j : oldestFirst(source.nativeWorld().GetJointList(), [](b2Joint* x) { return x->GetNext(); })) {
        // The cast below and the one in setMotorSpeed both rely on every copied joint being a
        // revolute one.
        if (j->GetType() != e_revoluteJoint) throw std::logic_error("physics replica: only hinge joints are copied");
        auto* r = static_cast<b2RevoluteJoint*>(j);
        b2RevoluteJointDef def;
        def.bodyA = copyOf.at(r->GetBodyA());
        def.bodyB = copyOf.at(r->GetBodyB());
        def.localAnchorA = r->GetLocalAnchorA();
        def.localAnchorB = r->GetLocalAnchorB();
        // The limits count from this angle: with a reference of 0.5 rad, bodies turned 0 and 0.5
        // rad stand at joint angle 0.
        def.referenceAngle = r->GetReferenceAngle();
        def.enableLimit = r->IsLimitEnabled();
        def.lowerAngle = r->GetLowerLimit();
        def.upperAngle = r->GetUpperLimit();
        def.enableMotor = r->IsMotorEnabled();
        def.motorSpeed = r->GetMotorSpeed();
        def.maxMotorTorque = r->GetMaxMotorTorque();
        def.collideConnected = r->GetCollideConnected();
        def.userData.pointer = r->GetUserData().pointer;
        b2Joint* copy = world_->CreateJoint(&def);
        if (auto* hinge = reinterpret_cast<const HingeJoint*>(r->GetUserData().pointer)) joints_[hinge] = copy;
    }
}

// Defaulted here, where b2World and Listener are complete types that unique_ptr can delete.
PhysicsReplica::~PhysicsReplica() = default;

void PhysicsReplica::step(float dt) {
    world_->Step(dt, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
}

// A body the constructor did not copy, such as one made later, throws std::out_of_range.
Vec2 PhysicsReplica::position(const Rigidbody& body) const {
    const b2Vec2 p = bodies_.at(&body)->GetPosition();
    return {p.x, p.y};
}

float PhysicsReplica::rotation(const Rigidbody& body) const { return bodies_.at(&body)->GetAngle() * kRadToDeg; }

bool PhysicsReplica::isAwake(const Rigidbody& body) const { return bodies_.at(&body)->IsAwake(); }

// Box2D takes radians, so 180 degrees per second becomes about 3.14. The source joint keeps its
// own speed.
void PhysicsReplica::setMotorSpeed(const HingeJoint& joint, float degreesPerSecond) {
    static_cast<b2RevoluteJoint*>(joints_.at(&joint))->SetMotorSpeed(degreesPerSecond * kDegToRad);
}

std::size_t PhysicsReplica::bodyCount() const { return static_cast<std::size_t>(world_->GetBodyCount()); }

} // namespace engine
