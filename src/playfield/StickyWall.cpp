/*
 * Tints the wall and freezes bodies that hit it, both according to the game manager's
 * stickyWallStage flag. The tint changes only when Refresh runs, while a collision reads the flag
 * afresh.
 */
#include "playfield/StickyWall.h"

#include "flow/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SpriteRenderer.h"

namespace {

const bool registered = engine::ComponentRegistry::define<StickyWall>("StickyWall");

// The tint of a wall that does not stick today.
const engine::Color kDull{0.62f, 0.66f, 0.6f, 1.0f};

} // namespace

void StickyWall::onEnable() { Refresh(); }

// Without a game manager the wall counts as not sticky; without a sprite renderer nothing is
// tinted.
void StickyWall::Refresh() {
    GameManager* gm = GameManager::Instance();
    const bool sticky = gm && gm->stickyWallStage;
    if (engine::SpriteRenderer* look = object().getComponent<engine::SpriteRenderer>()) {
        look->color = sticky ? engine::Color{1, 1, 1, 1} : kDull;
    }
}

void StickyWall::onCollisionEnter(const engine::ContactEvent& contact) {
    if (!GameManager::Instance()->stickyWallStage) return;
    engine::Rigidbody* body = contact.otherBody.get();
    if (!body) return;
    // The freeze and the zero gravity scale last until other code resets them, as
    // Player::ResetChild does for the egg.
    body->setConstraints(engine::Rigidbody::FreezeAll);
    body->setGravityScale(0);
    body->setVelocity({0, 0});
    body->setAngularVelocity(0);
    body->sleep();
}
