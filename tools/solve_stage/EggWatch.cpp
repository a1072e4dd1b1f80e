#include "EggWatch.h"

#include <cmath>

#include "flow/GameManager.h"
#include "foundation/Enums.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/storage/Settings.h"
#include "playfield/Trajectory.h"
#include "resources/ResourceManager.h"
#include "screens/UIManager.h"

namespace solver {

namespace {

// The egg counts as lying still below this speed (m/s).
constexpr float kStillSpeed = 0.05f;
// Path samples are kept every few frames.
constexpr int kSampleEvery = 3;
// The egg rests on a ledge once it has lain still on it this long (seconds),
// not at the top of a bounce.
constexpr double kLedgeRest = 0.2;

// Whether `o` is `root` or one of its children.
bool partOf(const engine::SceneObject& o, const engine::SceneObject& root) {
    for (const engine::SceneObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

} // namespace

EggWatch::EggWatch(engine::Engine& engine, Rules rules, AttemptResult& result)
    : engine_(engine), rules_(rules), result_(result) {}

void EggWatch::draw() {
    const double now = engine_.time().unscaledTime();
    ++frame_;
    if (quitAt_ >= 0) {
        if (now >= quitAt_) {
            result_.storedStage = engine::settings().getInt("Stage");
            engine_.quit();
        }
        return;
    }
    engine::Scene& scene = engine_.scene();
    auto* ui = scene.findFirst<UIManager>();
    auto* rm = scene.findFirst<ResourceManager>();
    if (!ui || !rm) return;

    if (ui->currState == Enums::UISTATE::WIN && !result_.won) {
        result_.won = true;
        result_.winTime = now;
        result_.ending = "win";
        // The stored stage is written in the same frame; a little margin all the same.
        quitAt_ = now + 0.1;
        return;
    }

    engine::SceneObject* egg = rm->egg.get();
    const bool active = egg && egg->activeInHierarchy();
    if (active && !eggWasActive_ && result_.dropTime < 0) {
        result_.dropTime = now;
        // The variant of the stage is settled when it starts, before the drop.
        if (const GameManager* gm = GameManager::Instance()) {
            result_.blackOut = gm->blackOutStage;
            result_.sticky = gm->stickyWallStage;
        }
        // The stage is up by now: does it have ground to fling the egg from?
        for (const engine::Component* c : scene.components()) {
            if (!c->isDestroyed() && c->object().activeInHierarchy() && c->object().compareTag("Ground")) {
                result_.ledge = true;
                break;
            }
        }
    }
    if (!active && eggWasActive_) {
        ++result_.cracks;
        if (rules_.stopOnCrack) {
            result_.ending = "crack";
            engine_.quit();
        }
    }
    eggWasActive_ = active;
    if (!active) return;

    const engine::Vec3 at = egg->position();
    if (rm->pan) {
        const engine::Vec3 pan = rm->pan->position();
        const float d = std::hypot(at.x - pan.x, at.y - (pan.y - 0.1f));
        if (d < result_.closest) result_.closest = d;
    }
    if (frame_ % kSampleEvery == 0) result_.path.push_back({now, at.x, at.y});

    const engine::Rigidbody* body = rm->playerBody.get();
    const engine::Vec2 v = body ? body->velocity() : engine::Vec2{};
    const bool still = std::hypot(v.x, v.y) < kStillSpeed;
    if (result_.ledge && result_.restOnLedge < 0) watchLedge(*egg, at, still, now);
    if (!still) {
        stillSince_ = -1;
    } else if (stillSince_ < 0) {
        stillSince_ = now;
    } else if (now - stillSince_ > rules_.stillSeconds && now > rules_.lastPress) {
        result_.ending = "still";
        engine_.quit();
    }
}

void EggWatch::watchLedge(const engine::SceneObject& egg, const engine::Vec3& at, bool still, double now) {
    const Trajectory* aim = egg.getComponentInChildren<Trajectory>();
    const engine::Camera* cam = aim ? aim->cam.get() : nullptr;
    if (!still || !cam || !aim->isGround) {
        groundStillSince_ = -1;
        return;
    }
    if (groundStillSince_ < 0) groundStillSince_ = now;
    if (now - groundStillSince_ < kLedgeRest) return;
    result_.restOnLedge = groundStillSince_;
    const engine::Vec3 view = cam->worldToViewport(at);
    result_.restX = view.x;
    result_.restY = view.y;
    auto* rm = engine_.scene().findFirst<ResourceManager>();
    if (rm && rm->pan) {
        const engine::Vec3 pan = cam->worldToViewport(rm->pan->position());
        result_.panX = pan.x;
        result_.panY = pan.y;
    }
    result_.powerX = aim->shootingPowerX;
    result_.powerY = aim->shootingPowerY;
    engine::PhysicsWorld* world = engine::PhysicsWorld::of(engine_);
    if (!world) return;
    result_.gravity = world->gravity().y;
    if (!rules_.seeSolid) return;
    // What the player sees in the dots' way: every piece but the egg.
    const int columns = AttemptResult::kSolidColumns, rows = AttemptResult::kSolidRows;
    result_.solid.assign(static_cast<std::size_t>(columns * rows), '0');
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const engine::Vec3 p = cam->viewportToWorld(
                {(i + 0.5f) / static_cast<float>(columns), (j + 0.5f) / static_cast<float>(rows), 0});
            for (const engine::Collider* c : world->overlapPointAll({p.x, p.y}, false)) {
                if (partOf(c->object(), egg)) continue;
                result_.solid[static_cast<std::size_t>(j * columns + i)] = '1';
                break;
            }
        }
    }
}

} // namespace solver
