#include "platform/physics/PhysicsListener.h"

#include "platform/physics/PhysicsWorld.h"

namespace engine {

void PhysicsListener::BeginContact(b2Contact* contact) { world_.onBeginContact(contact); }

void PhysicsListener::EndContact(b2Contact* contact) { world_.onEndContact(contact); }

void PhysicsListener::SayGoodbye(b2Joint* joint) { world_.onJointGone(joint); }

// Fixtures go only with their bodies, which the world removes itself.
void PhysicsListener::SayGoodbye(b2Fixture*) {}

} // namespace engine
