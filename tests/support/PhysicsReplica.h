#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

class b2World;
class b2Body;
class b2Joint;

namespace engine {

class Collider;
class HingeJoint;
class PhysicsWorld;
class Rigidbody;

// A copy of a physics world's bodies, shapes and joints in a simulation of its
// own, stepped bare: no placements, no freezing, no events. It shows what the
// simulation alone does with the same bodies, to measure what the engine layer
// costs on top and to check that the layer changes nothing of the motion.
//
// Bodies, shapes and joints are made in the order the world made them, so a
// world that never removed anything is copied exactly and both step alike.
class PhysicsReplica {
public:
    // Copies the world as it stands after bringing it up to date with code moves.
    explicit PhysicsReplica(PhysicsWorld& world);
    ~PhysicsReplica();
    PhysicsReplica(const PhysicsReplica&) = delete;
    PhysicsReplica& operator=(const PhysicsReplica&) = delete;

    // One step with the world's iteration counts.
    void step(float dt);

    // The copy of a body: its pose (degrees) and whether it is awake.
    Vec2 position(const Rigidbody& body) const;
    float rotation(const Rigidbody& body) const;
    bool isAwake(const Rigidbody& body) const;
    // Changes the motor speed of the copy of a joint (degrees per second).
    void setMotorSpeed(const HingeJoint& joint, float degreesPerSecond);

    // Contacts begun and ended, in the order the simulation reported them, named
    // by the original colliders (one entry per touching pair of shapes).
    struct Report {
        const Collider* a;
        const Collider* b;
        bool begin;
        bool operator==(const Report&) const = default;
    };
    const std::vector<Report>& reports() const { return reports_; }
    void clearReports() { reports_.clear(); }

    std::size_t bodyCount() const;

private:
    class Listener;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::unordered_map<const Rigidbody*, b2Body*> bodies_;
    std::unordered_map<const HingeJoint*, b2Joint*> joints_;
    std::vector<Report> reports_;
};

} // namespace engine
