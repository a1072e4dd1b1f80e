#include "playfield/StickyWall.h"

#include "flow/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/Rigidbody.h"

namespace {

const bool registered = engine::ComponentRegistry::define<StickyWall>("StickyWall");

} // namespace

void StickyWall::onCollisionEnter(const engine::ContactEvent& contact) {
    if (!GameManager::Instance()->stickyWallStage) return;
    engine::Rigidbody* body = contact.otherBody.get();
    if (!body) return;
    body->setConstraints(engine::Rigidbody::FreezeAll);
    body->setGravityScale(0);
    body->setVelocity({0, 0});
    body->setAngularVelocity(0);
    body->sleep();
}
