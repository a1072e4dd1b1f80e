/*
 * Lets the player aim the egg by dragging, previews the flight with dots and launches on release.
 * While the stage manager reports a respawned egg and the game is not paused, update calls aim,
 * which turns the drag into shotForce and has placeDots lay out the path. The dot container's
 * active state is shared: it shows the preview and also decides whether a release fires. Ground
 * contacts gate the start of a new drag.
 */
#include "playfield/Trajectory.h"

#include <algorithm>
#include <string>

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "foundation/QAV.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/ScreenInput.h"

namespace {
const bool registered = engine::ComponentRegistry::define<Trajectory>("Trajectory")
                            .field("initialDotSize", &Trajectory::initialDotSize)
                            .field("numberOfDots", &Trajectory::numberOfDots)
                            .field("dotSeparation", &Trajectory::dotSeparation)
                            .field("dotShift", &Trajectory::dotShift)
                            .field("trajectoryDots", &Trajectory::trajectoryDots)
                            .field("shootingPowerX", &Trajectory::shootingPowerX)
                            .field("shootingPowerY", &Trajectory::shootingPowerY);

constexpr float kEarthGravity = -9.81f;
} // namespace

void Trajectory::start() {
    cam = engine::Camera::main(engine()) ? engine::Camera::main(engine())->ref<engine::Camera>()
                                         : engine::Ref<engine::Camera>();
    ball = object().ref();
    ballRB = object().getComponentRef<engine::Rigidbody>();

    engine::SceneObject* container = trajectoryDots.get();
    if (!container) {
        QAV::LogError("Trajectory has no dot container");
        // The camera and body refs are already set, so aim still runs, but no shot can leave: a
        // launch needs an active container.
        return;
    }
    const engine::Vec3 scale = container->localScale();
    container->setLocalScale({initialDotSize, initialDotSize, scale.z});

    const std::size_t children = container->childCount();
    if (children > static_cast<std::size_t>(kMaxDots)) {
        QAV::LogError("The dot container has " + std::to_string(children) + " children; at most " +
                      std::to_string(kMaxDots) + " are used");
    }
    for (std::size_t i = 0; i < children && i < dots.size(); ++i) dots[i] = container->child(i)->ref();
    // With 20 children and numberOfDots 15, children 15 to 19 are hidden. The max keeps a negative
    // count from turning into a huge unsigned index.
    for (std::size_t i = static_cast<std::size_t>(std::max(numberOfDots, 0)); i < children; ++i) {
        container->child(i)->setActive(false);
    }
    container->setActive(false);
}

void Trajectory::update() {
    // Repeated each frame because the field is public and can change after start.
    if (numberOfDots > kMaxDots) numberOfDots = kMaxDots;

    const bool paused = GameManager::Instance()->isGamePaused;
    if (!paused && StageManager::Instance()->respawned) {
        aim();
    } else if (paused && ballIsClicked) {
        // A pause cancels the aim.
        ballIsClicked = false;
        ballIsClicked2 = false;
        showDots(false);
    }
}

void Trajectory::aim() {
    engine::Rigidbody* body = ballRB.get();
    if (!body || !cam) return;
    const engine::Input& in = engine().system<engine::Input>();
    const engine::ScreenInput& field = engine().system<engine::ScreenInput>();

    const engine::Vec2 pointer = in.pointerPosition();
    // A press starts a drag only on the play field, at or below the height limit, with no drag
    // running and the egg on the ground.
    const bool accepted = field.playFieldPointerPressed() &&
                          cam->screenToViewport({pointer.x, pointer.y, 0.0f}).y <= kHighestPress && !ballIsClicked2 &&
                          isGround;
    if (accepted) firstFingerPos = pointerWorld();
    // Until ballIsClicked2 is set, this holds only the current call's result, so a press that does
    // not become a drag in the same call is forgotten.
    ballIsClicked = ballIsClicked2 ? true : accepted;

    const engine::Vec2 v = body->velocity();
    // Compares squares, which saves the root. Residual drift of a resting egg is set to zero.
    if (v.x * v.x + v.y * v.y <= kRestSpeedSquared) {
        body->setVelocity({0.0f, 0.0f});
    } else {
        showDots(false);
    }

    ballPos = object().position();

    // Read again because the branch above may just have zeroed the velocity.
    const engine::Vec2 now = body->velocity();
    if (field.playFieldPointerHeld() && ballIsClicked && now.x <= kDragSpeed && now.y <= kDragSpeed) {
        ballIsClicked2 = true;
        fingerPos = pointerWorld();
        fingerPos.z = 0.0f;
        // Pulled back like a slingshot: the egg flies away from the drag.
        ballFingerDiff = firstFingerPos - fingerPos;
        // A press at x = 2 dragged to x = 1 gives a difference of +1; with shootingPowerX 6 the
        // egg leaves at +6 along x.
        shotForce = {ballFingerDiff.x * shootingPowerX, ballFingerDiff.y * shootingPowerY};
        // Dragging back to within kShortestDrag hides the dots, and with them cancels the shot on
        // release.
        showDots(ballFingerDiff.xy().length() > kShortestDrag);
        placeDots();
    }

    if (field.playFieldPointerReleased()) {
        // Cleared on every release, fired or not, so that the next press can be accepted.
        ballIsClicked2 = false;
        if (trajectoryDots && trajectoryDots->activeSelf()) {
            showDots(false);
            // The egg's parts are bodies of their own, joined to this one: all
            // of them leave at the launch speed, as one egg.
            for (engine::Rigidbody* part : object().getComponentsInChildren<engine::Rigidbody>())
                part->setVelocity(shotForce);
        }
    }
}

// The egg's ballistic positions t physics steps after a launch at shotForce,
// under the world's gravity (not the body's own gravity scale).
void Trajectory::placeDots() {
    // shotForce is used as a velocity: each dot sits at start + v * T + g / 2 * T * T, where T =
    // dt * t.
    const float dt = engine::Time::fixedDeltaTime();
    engine::PhysicsWorld* world = engine::PhysicsWorld::of(engine());
    const float g = world ? world->gravity().y : kEarthGravity;
    for (int i = 0; i < numberOfDots; ++i) {
        engine::SceneObject* dot = i < kMaxDots ? dots[i].get() : nullptr;
        if (!dot) {
            // Reported once only, since this runs in every frame of a drag. The dots after the
            // missing one are not placed.
            if (!reportedMissingDots_) {
                QAV::LogError("The dot container has fewer than " + std::to_string(numberOfDots) + " dots");
                reportedMissingDots_ = true;
            }
            return;
        }
        // With separation 2 and shift 1, dot 3 gets t = 7; at a step of 0.02 s that is 0.14 s of
        // flight, and a gravity of -9.81 lowers it by about 0.096.
        const float t = dotSeparation * static_cast<float>(i) + dotShift;
        x1 = ballPos.x + shotForce.x * dt * t;
        y1 = ballPos.y + shotForce.y * dt * t + t * (dt * (dt * (g * 0.5f)) * t);
        dot->setPosition({x1, y1, dot->position().z});
    }
}

void Trajectory::showDots(bool shown) {
    if (engine::SceneObject* container = trajectoryDots.get()) container->setActive(shown);
}

// Needs a valid cam; aim returns early without one, before it gets here.
engine::Vec3 Trajectory::pointerWorld() const {
    const engine::Vec2 p = engine().system<engine::Input>().pointerPosition();
    return cam->screenToWorld({p.x, p.y, 0.0f});
}

void Trajectory::onTriggerEnter(const engine::ContactEvent& contact) {
    if (!contact.compareTag("Ground")) return;
    // Contacts are tracked one by one so that onTriggerExit can tell when the last has gone.
    ground_.enter(contact);
    isGround = true;
}

void Trajectory::onTriggerExit(const engine::ContactEvent& contact) {
    // One part leaving while another is still inside keeps the egg on the ground.
    if (contact.compareTag("Ground") && ground_.leave(contact)) isGround = false;
}

// Forgets the contacts, so after the egg is enabled again a new ground entry is needed before a
// press is accepted.
void Trajectory::onDisable() {
    ground_.clear();
    isGround = false;
}
