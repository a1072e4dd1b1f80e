#include "playfield/Player.h"

#include <cmath>

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/PolygonCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/AudioManager.h"
#include "resources/ParticleManager.h"
#include "resources/VibrateController.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"

namespace {

const bool registered = engine::ComponentRegistry::define<Player>("Player")
                            .field("rb", &Player::rb)
                            .field("child", &Player::child)
                            .field("eggSprite", &Player::eggSprite)
                            .field("eggColor", &Player::eggColor)
                            .field("polygonCollider", &Player::polygonCollider);

constexpr float kCrackEffectSeconds = 0.75f;

void vibrate(GameManager* gm, std::int64_t ms) {
    if (gm && gm->vibration) gm->vibration->DoVibrate(ms);
}

} // namespace

void Player::onEnable() {
    if (rb) rb->setVelocity({0, 0});
    // The first show comes before the parts were captured; nothing to restore yet.
    if (childLocalPos && rbChild) ResetChild();
    // The egg is shown at the drop, after the stage's variant was decided.
    ApplyColor();
}

void Player::ApplyColor() {
    GameManager* gm = GameManager::Instance();
    const std::size_t colorIndex = gm && gm->stickyWallStage ? 1 : 0;
    if (colorIndex >= eggColor.size()) return;
    for (auto& sprite : eggSprite) {
        if (sprite) sprite->color = eggColor[colorIndex];
    }
}

void Player::start() {
    childLocalPos.emplace();
    rbChild.emplace();
    childLocalPos->reserve(child.size());
    rbChild->reserve(child.size());
    for (const auto& part : child) {
        childLocalPos->push_back(part ? part->localPosition() : engine::Vec3{});
        rbChild->push_back(part ? part->getComponentRef<engine::Rigidbody>() : engine::Ref<engine::Rigidbody>{});
    }
}

void Player::ResetChild() {
    if (childLocalPos && rbChild) {
        for (std::size_t i = 0; i < child.size() && i < childLocalPos->size(); ++i) {
            if (!child[i]) continue;
            child[i]->setLocalPosition((*childLocalPos)[i]);
            child[i]->setLocalRotation(0);
            if (auto& body = (*rbChild)[i]) {
                body->setConstraints(engine::Rigidbody::FreezeNone);
                body->setGravityScale(kChildGravityScale);
            }
        }
    }
    ApplyColor();
    if (rb) {
        rb->setConstraints(engine::Rigidbody::FreezeNone);
        rb->setGravityScale(kBodyGravityScale);
    }
}

void Player::DisableCollider() {
    for (auto& collider : polygonCollider) {
        if (collider) collider->setEnabled(false);
    }
}

void Player::update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->countingStart || gm->isGameEnded || isOnPan || !rb) return;
    const engine::Vec2 v = rb->velocity();
    if (std::fabs(v.x) < kRestSpeed && std::fabs(v.y) < kRestSpeed) {
        if (gm->splatted) gm->splatted = false;
        // The countdown clears countingStart in its first step, which runs at
        // once, so this starts it only once per arming. It belongs to the egg:
        // a crack or a reset that hides the egg ends it.
        startRoutine(gm->Countdown(1));
    } else if (!gm->splatted) {
        gm->splatted = true;
    }
}

void Player::onTriggerEnter(const engine::ContactEvent& contact) {
    GameManager* gm = GameManager::Instance();
    if (contact.compareTag("Respawn")) {
        Crack();
    } else if (contact.compareTag("Finish")) {
        gm->countingStart = true;
        isOnPan = false;
        vibrate(gm, 30);
        AudioManager::Instance()->PlaySound(Enums::SFX::LAND);
        gm->splatted = false;
        StageManager::Instance()->respawned = false;
    } else if (contact.compareTag("Pan")) {
        vibrate(gm, 10);
        AudioManager::Instance()->PlaySound(Enums::SFX::BOUNCE);
        isOnPan = true;
    }
}

void Player::onTriggerExit(const engine::ContactEvent& contact) {
    if (contact.compareTag("Pan")) isOnPan = false;
}

void Player::Crack() {
    GameManager* gm = GameManager::Instance();
    StageManager* sm = StageManager::Instance();
    // This crack counts before the respawn decides which helps to offer: skip
    // level from the 5th crack on, light on from the 3rd.
    gm->loseStreak = gm->loseStreak + 1;
    sm->RespawnPlayer(sm->currentStage);
    gm->countingStart = false;
    gm->splatted = true;
    sm->respawned = false;
    vibrate(gm, 30);
    const engine::Vec2 at = rb ? rb->position() : object().position().xy();
    ParticleManager::Instance()->InstantiateVfx("Crack", at, kCrackEffectSeconds);
    AudioManager::Instance()->PlaySound(Enums::SFX::LOSE);
    // The egg's root goes; that also ends a waiting countdown owned here.
    engine::SceneObject* root = object().parent() ? object().parent() : &object();
    root->setActive(false);
    ResetChild();
    if (SDKController* sdk = SDKController::Instance(); sdk && sdk->adsManager)
        sdk->adsManager->ShowInterstitial(false);
}
