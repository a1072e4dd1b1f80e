#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "playfield/EggContacts.h"

namespace engine {
class Camera;
class Rigidbody;
} // namespace engine

// Drag-to-aim on the egg's body: press while the egg rests on ground, drag
// away from where it should fly, watch the dots of its predicted flight, and
// let go to fling it. Acts only while the session is not paused and the stage
// manager's gate (respawned) is open.
class Trajectory : public engine::Component {
public:
    // The dot list's fixed length.
    static constexpr int kMaxDots = 40;
    // Presses above this viewport height (the top of the screen) are ignored.
    static constexpr float kHighestPress = 0.85f;
    // Below this squared speed the egg is stopped dead.
    static constexpr float kRestSpeedSquared = 0.0085f;
    // A drag goes on only while neither velocity component exceeds this.
    static constexpr float kDragSpeed = 0.25f;
    // Dots show (and a release launches) only for drags longer than this.
    static constexpr float kShortestDrag = 0.5f;

    // Template settings.
    float initialDotSize = 1.0f;
    int numberOfDots = 20;
    float dotSeparation = 2.0f;
    float dotShift = 1.0f;
    engine::Ref<engine::SceneObject> trajectoryDots;
    float shootingPowerX = 1.0f;
    float shootingPowerY = 1.0f;

    // Set on the first frame.
    engine::Ref<engine::SceneObject> ball;
    engine::Ref<engine::Rigidbody> ballRB;
    engine::Ref<engine::Camera> cam;

    engine::Vec3 ballPos;
    engine::Vec3 fingerPos;
    engine::Vec3 ballFingerDiff;
    engine::Vec2 shotForce;
    engine::Vec3 firstFingerPos;
    float x1 = 0.0f;
    float y1 = 0.0f;
    // True while any part of the egg is inside a zone tagged "Ground" (the parts'
    // contacts reach the egg's root through their relays).
    bool isGround = false;
    // A press was accepted this frame or a drag is in progress.
    bool ballIsClicked = false;
    // A drag is in progress.
    bool ballIsClicked2 = false;
    // The dots, in child order of the container.
    std::vector<engine::Ref<engine::SceneObject>> dots;

    Trajectory() : dots(kMaxDots) {}

    void start() override;
    void update() override;
    void onTriggerEnter(const engine::ContactEvent& contact) override;
    void onTriggerExit(const engine::ContactEvent& contact) override;
    // A hidden egg hears no exits: it is shown again off the ground, and the
    // ground's enter tells it once it is back on it.
    void onDisable() override;

private:
    EggContacts ground_;
    void aim();
    void placeDots();
    void showDots(bool shown);
    engine::Vec3 pointerWorld() const;
    bool reportedMissingDots_ = false;
};
