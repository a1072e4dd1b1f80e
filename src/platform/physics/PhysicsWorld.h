#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SystemTable.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactEvent.h"

class b2World;
class b2Body;
class b2Contact;
class b2Fixture;
class b2Joint;

namespace engine {

class Collider;
class Engine;
class HingeJoint;
class PhysicsListener;
class Rigidbody;
class SceneObject;

// What a ray hit.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
};

// The 2D physics of one engine: gravity (0, -9.81), metres. Each physics step of
// the frame loop it
//  1. pushes the placements that code changed since the last step into their
//     bodies (waking them) and rebuilds shapes whose scale or place on their body
//     changed,
//  2. steps the simulation by 0.02 s,
//  3. writes the moved bodies' poses back to their objects,
//  4. delivers the step's trigger and collision events in the order the
//     simulation reported them.
// Events go to every component of the collider's object and, when it differs, of
// its body's object. Deactivating or disabling a collider ends its contacts: the
// other side, while still active, gets an exit event at the world's next turn (the
// end of the handler delivery that deactivated it, the next physics step, or the
// next phase of the frame: every row of the system table has the world in it), never
// inside the call that deactivated it; the side that went away gets none.
//
// During a handler. Events are delivered after the simulation's step has returned,
// so handlers may make, move, activate, deactivate and destroy objects, bodies,
// colliders and joints, and run queries: placements changed by code reach the
// simulation at the next step (queries bring it up to date first), new colliders
// touch from the next step on, and destruction waits for the end of the frame.
// Events queued meanwhile are delivered after the current one, in order.
//
// Threads: main thread only, like the components that drive it.
//
// A press of the primary pointer over a collider sends onTap to the components
// of the collider's object (through the engine's Input and the main camera).
//
// Make one after the engine and destroy it before the engine goes; it joins the
// engine's frame (the physics row of the system table). Components reach it with
// PhysicsWorld::of(engine()).
class PhysicsWorld : public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Physics;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world that joined this engine, or the current engine's; null if it has none.
    static PhysicsWorld* of(const Engine& engine);
    static PhysicsWorld* current();

    Engine& engine() const { return engine_; }

    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    Vec2 gravity() const;
    void setGravity(Vec2 gravity);

    // Phase 1: one step and its events.
    void stepPhysics(float dt) override;
    // The other phases only deliver exit events queued since (deactivations).
    void beginFrame() override { deliverEvents(); }
    void sampleInput() override { deliverEvents(); }
    void advance(float, float) override { deliverEvents(); }
    void draw() override { deliverEvents(); }

    // Brings the simulation up to date with placements changed by code, without
    // stepping. Queries do this themselves.
    void syncTransforms();

    // Queries. Triggers count unless said otherwise.
    std::optional<RaycastHit> raycast(Vec2 origin, Vec2 direction, float distance, bool hitTriggers = true);
    // The first collider (in creation order) containing the point.
    Collider* overlapPoint(Vec2 worldPoint, bool hitTriggers = true);
    // All colliders containing the point, in creation order.
    std::vector<Collider*> overlapPointAll(Vec2 worldPoint, bool hitTriggers = true);
    // The objects whose colliders contain the point, each once, in the creation
    // order of their first such collider.
    std::vector<SceneObject*> objectsAt(Vec2 worldPoint);
    // Sends onTap to the enabled components of the objects under a screen point
    // (pixels, y up) as the main camera sees it. Every press of the primary
    // pointer comes here when input is sampled.
    void tapAt(Vec2 screenPosition);

    std::uint64_t stepCount() const { return steps_; }
    // Steps that swept moving bodies against fixed shapes (see Rigidbody::continuous).
    std::uint64_t sweptStepCount() const { return sweptSteps_; }
    std::size_t bodyCount() const;
    std::size_t contactCount() const;

    // Measuring the simulation's own share of a step: while on, the wall time
    // spent inside the simulation's step (contact callbacks included, the
    // world's bookkeeping around it not) is summed. Off by default; a step then
    // reads no clock.
    void timeSimulation(bool on) { timeSimulation_ = on; }
    double simulationSeconds() const { return simulationSeconds_; }

    // The simulation beneath the world, for code that looks under the engine
    // (the tests' replica copies its bodies, shapes and joints). Read it only:
    // the world's bookkeeping does not see changes made behind its back.
    b2World& nativeWorld() { return *world_; }

private:
    friend class PhysicsListener;
    friend class Rigidbody;
    friend class Collider;
    friend class HingeJoint;

    enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    struct Delivery {
        EventKind kind;
        Ref<SceneObject> target;
        Ref<SceneObject> bodyTarget; // set when the body's object differs
        ContactEvent event;
    };
    struct StepContact {
        Collider* a;
        Collider* b;
        bool begin;
        bool trigger;
        Vec2 point, normal, velocityA, velocityB;
    };

    // Component registration.
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void rebuildCollider(Collider& c);
    void addJoint(HingeJoint& j);
    void removeJoint(HingeJoint& j);
    void detachAll();
    void adoptExisting();

    // Collider and body internals.
    Rigidbody* findBodyFor(const Collider& c) const;
    void attachFixtures(Collider& c);
    void destroyFixtures(Collider& c);
    bool reshapeInPlace(Collider& c);
    Collider::Placement placementOf(const Collider& c) const;
    void wakeOverlapping(const Collider& c);
    void wakeTouching(b2Body* body);
    bool tryCreateJoint(HingeJoint& j);
    void sortBodies();

    // Step parts.
    void pushMovedPlacements();
    void holdFrozen();
    void restoreFrozen();
    void writeBack();
    bool needsSweep() const;

    // Events.
    void onBeginContact(b2Contact* contact);
    void onEndContact(b2Contact* contact);
    void onJointGone(b2Joint* joint);
    void queueContact(const StepContact& c);
    void queueSide(EventKind kind, Collider& self, Collider& other, const StepContact* c, bool selfIsA);
    void deliverEvents();
    static std::uint64_t pairKey(const Collider& a, const Collider& b);
    static bool stays(const Collider& c);

    Engine& engine_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<PhysicsListener> listener_;
    b2Body* ground_ = nullptr;

    std::vector<Rigidbody*> bodies_;       // in registration order
    std::vector<Rigidbody*> sortedBodies_; // parents before children
    bool bodiesUnsorted_ = false;
    std::vector<Collider*> colliders_; // in registration order
    std::vector<HingeJoint*> joints_;
    bool jointsPending_ = false;

    std::vector<StepContact> stepContacts_;
    std::vector<Delivery> queue_;
    std::unordered_map<std::uint64_t, int> touching_; // touching fixture pairs per collider pair
    bool inStep_ = false;
    bool delivering_ = false;
    std::uint64_t steps_ = 0;
    std::uint64_t sweptSteps_ = 0;
    bool timeSimulation_ = false;
    double simulationSeconds_ = 0;
    std::uint32_t nextColliderId_ = 1;
};

} // namespace engine
