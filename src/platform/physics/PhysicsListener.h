#pragma once

#include <box2d/box2d.h>

namespace engine {

class PhysicsWorld;

// Hears the simulation's contact and destruction callbacks and hands them to the
// physics world, which only records them: nothing of the scene runs from here.
class PhysicsListener : public b2ContactListener, public b2DestructionListener {
public:
    explicit PhysicsListener(PhysicsWorld& world) : world_(world) {}

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    PhysicsWorld& world_;
};

} // namespace engine
