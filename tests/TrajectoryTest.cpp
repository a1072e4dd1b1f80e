// Drag-to-aim: which presses start an aim, the predicted dots, the launch on
// release, the pause that cancels a drag, and the gate the hand's drop opens.

#include <string>

#include "PlayfieldFixture.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/ShapeRenderer.h"
#include "playfield/Trajectory.h"

using testsupport::PlayfieldTest;

namespace {

using engine::Vec2;

// A screen of 512 x 1024 pixels under a camera showing 8 units above and below
// its centre: 64 pixels to the unit, so the drags below land on exact world points.
constexpr int kScreenWidth = 512;
constexpr int kScreenHeight = 1024;
constexpr float kHalfHeight = 8.0f;
constexpr float kHalfWidth = 4.0f;

class TrajectoryTest : public PlayfieldTest {
protected:
    engine::SceneObject* ball = nullptr;
    engine::Rigidbody* body = nullptr;
    Trajectory* aim = nullptr;
    engine::SceneObject* dots = nullptr;

    void SetUp() override {
        PlayfieldTest::SetUp();
        engine.system<engine::Input>().setScreenSize(kScreenWidth, kScreenHeight);
        camera->orthographicSize = kHalfHeight;

        // The egg's body object with its dot container of 40 dots.
        ball = scene().createObject("Ball");
        ball->setTag("Player");
        body = ball->addComponent<engine::Rigidbody>();
        body->setGravityScale(0.0f);
        body->setMass(2.0f); // a launch sets the velocity whatever the mass
        ball->addComponent<engine::CircleCollider>(0.1f);
        dots = scene().createObject("Dots", ball);
        for (int i = 0; i < Trajectory::kMaxDots; ++i) {
            auto* dot = scene().createObject("Dot" + std::to_string(i), dots)->addComponent<engine::ShapeRenderer>();
            dot->shape = engine::ShapeKind::Circle;
            dot->size = {0.1f, 0.1f};
        }
        aim = ball->addComponent<Trajectory>();
        aim->trajectoryDots = dots->ref();
        aim->initialDotSize = 0.5f;
        aim->numberOfDots = 20;
        aim->dotSeparation = 2.0f;
        aim->dotShift = 1.0f;
        aim->shootingPowerX = 10.0f;
        aim->shootingPowerY = 10.0f;
        sm->respawned = true;
    }

    void ground(Vec2 center = {0, 0}, Vec2 size = {6.0f, 3.0f}) { zone("Ground", center, size); }
    // Lets the set-up run and the ground zone report the ball.
    void settle() { runFrames(3); }

    static Vec2 pixelsOf(Vec2 world) {
        return {(world.x / kHalfWidth + 1.0f) * 0.5f * kScreenWidth,
                (world.y / kHalfHeight + 1.0f) * 0.5f * kScreenHeight};
    }
    void pressAt(Vec2 world) {
        const Vec2 p = pixelsOf(world);
        engine.system<engine::Input>().pushPointerDown(p.x, p.y);
        runFrames(1);
    }
    void pressAtViewportHeight(float y) {
        engine.system<engine::Input>().pushPointerDown(0.5f * kScreenWidth, y * kScreenHeight);
        runFrames(1);
    }
    void dragTo(Vec2 world) {
        const Vec2 p = pixelsOf(world);
        engine.system<engine::Input>().pushPointerMove(p.x, p.y);
        runFrames(1);
    }
    void release() {
        pointerUp();
        runFrames(1);
    }
    Vec2 dot(int i) const { return dots->child(static_cast<std::size_t>(i))->position().xy(); }
};

TEST_F(TrajectoryTest, SetUpHidesTheContainerAndTheDotsBeyondTheCountAndCutsTheCountTo40) {
    aim->numberOfDots = 12;
    runFrames(1);
    EXPECT_FALSE(dots->activeSelf());
    EXPECT_EQ(dots->localScale(), engine::Vec3(0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(dots->child(11)->activeSelf());
    EXPECT_FALSE(dots->child(12)->activeSelf());
    EXPECT_FALSE(dots->child(39)->activeSelf());

    aim->numberOfDots = 55;
    runFrames(1);
    EXPECT_EQ(aim->numberOfDots, 40);
}

TEST_F(TrajectoryTest, TheDotsAreTheBallisticPositionsOfTheDraggedLaunch) {
    ground();
    settle();
    pressAt({0.0f, 0.0f});
    dragTo({-0.5f, -1.0f});

    EXPECT_NEAR(aim->shotForce.x, 5.0f, 1e-6f);
    EXPECT_NEAR(aim->shotForce.y, 10.0f, 1e-6f);
    ASSERT_TRUE(dots->activeSelf());
    // Steps of 0.02 s, gravity -9.81, the first dot 1 step out and the next 2 further.
    EXPECT_NEAR(dot(0).x, 0.1f, 1e-5f);
    EXPECT_NEAR(dot(0).y, 0.198038f, 1e-5f);
    EXPECT_NEAR(dot(1).x, 0.3f, 1e-5f);
    EXPECT_NEAR(dot(1).y, 0.582342f, 1e-5f);
}

struct PressCase {
    const char* name;
    float viewportY;
    bool onGround;
    bool gateOpen;
    bool paused;
    bool accepted;
};

class TrajectoryPressTest : public TrajectoryTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(TrajectoryPressTest, APressStartsAnAimOnlyLowEnoughOnGroundWithTheGateOpenAndUnpaused) {
    const PressCase& c = GetParam();
    if (c.onGround) ground();
    settle();
    sm->respawned = c.gateOpen;
    gm->isGamePaused = c.paused;

    pressAtViewportHeight(c.viewportY);

    EXPECT_EQ(aim->ballIsClicked, c.accepted);
    EXPECT_EQ(aim->ballIsClicked2, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Presses, TrajectoryPressTest,
                         ::testing::Values(PressCase{"topFifteenPercent", 0.86f, true, true, false, false},
                                           PressCase{"justLowEnough", 0.85f, true, true, false, true},
                                           PressCase{"offGround", 0.5f, false, true, false, false},
                                           PressCase{"gateClosed", 0.5f, true, false, false, false},
                                           PressCase{"paused", 0.5f, true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
    const char* name;
    float length;  // how far the finger is pulled to the left
    Vec2 velocity; // the ball's velocity when the press comes
    bool showsDots;
    bool launches;
};

class TrajectoryDragTest : public TrajectoryTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TrajectoryDragTest, OnlyADragLongerThanHalfAUnitOfAStillEggShowsTheDotsAndLaunches) {
    const DragCase& c = GetParam();
    ground();
    settle();
    body->setVelocity(c.velocity);
    pressAt({0.0f, 0.0f});
    dragTo({-c.length, 0.0f});
    EXPECT_EQ(dots->activeSelf(), c.showsDots);

    release();

    EXPECT_FALSE(dots->activeSelf());
    EXPECT_FALSE(aim->ballIsClicked2);
    if (c.launches) {
        EXPECT_NEAR(aim->shotForce.x, 10.0f * c.length, 1e-4f);
        EXPECT_EQ(body->velocity(), aim->shotForce) << "the release sets the velocity to the shot";
    } else {
        EXPECT_EQ(body->velocity(), c.velocity);
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, TrajectoryDragTest,
                         ::testing::Values(DragCase{"halfAUnit", 0.5f, {0, 0}, false, false},
                                           DragCase{"justLonger", 0.51f, {0, 0}, true, true},
                                           // A sliding egg may be aimed, but a moving egg hides
                                           // the dots before the release looks at them.
                                           DragCase{"eggSlidingLeft", 0.51f, {-3.0f, 0.0f}, true, false},
                                           DragCase{"eggRisingFast", 1.0f, {0.0f, 3.0f}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrajectoryTest, APauseCancelsTheDragAndTheReleaseAfterItLaunchesNothing) {
    ground();
    settle();
    pressAt({0.0f, 0.0f});
    dragTo({-1.0f, -1.0f});
    ASSERT_TRUE(dots->activeSelf());

    gm->isGamePaused = true;
    runFrames(1);
    EXPECT_FALSE(dots->activeSelf());
    EXPECT_FALSE(aim->ballIsClicked);
    EXPECT_FALSE(aim->ballIsClicked2);

    gm->isGamePaused = false;
    dragTo({-1.5f, -1.0f});
    EXPECT_FALSE(dots->activeSelf()) << "the held finger does not pick the drag up again";
    release();
    EXPECT_EQ(body->velocity(), Vec2(0, 0));
}

// ---- the gate, through the hand's drop ---------------------------------------

TEST_F(TrajectoryTest, AnEggStalledOnAGroundLedgeIsFlungAlongItsDotsAndAStageStartClosesTheGate) {
    // The ball is the player's egg: the hand drops it onto a ledge with a ground zone.
    ball->setActive(false);
    body->setGravityScale(1.0f);
    rm->egg = ball->ref();
    solid("Ledge", {0.0f, 0.75f}, {2.0f, 0.5f});
    ground({0.0f, 1.2f}, {2.0f, 0.4f});
    sm->respawned = false;
    sm->LatestStage(1);

    dropEgg();
    EXPECT_TRUE(sm->respawned) << "the drop opens the gate";
    ASSERT_GT(runUntil([&] { return aim->isGround && body->velocity() == Vec2(0, 0); }, 3.0f), 0.0f)
        << "the egg never came to a stop on the ledge";

    const Vec2 from = ball->position().xy();
    pressAt(from);
    dragTo(from + Vec2{0.5f, -1.0f});
    ASSERT_TRUE(dots->activeSelf());
    const Vec2 third = dot(2); // 5 physics steps after the launch
    release();
    EXPECT_EQ(body->velocity(), aim->shotForce);
    EXPECT_NEAR(aim->shotForce.x, -5.0f, 1e-3f);
    EXPECT_NEAR(aim->shotForce.y, 10.0f, 1e-3f);

    const std::uint64_t launched = physics.stepCount();
    while (physics.stepCount() < launched + 5) runFrames(1, engine::kPhysicsStepTicks / 4);
    EXPECT_NEAR(ball->position().x, third.x, 0.02f);
    EXPECT_NEAR(ball->position().y, third.y, 0.02f);

    gm->StartGame();
    EXPECT_FALSE(sm->respawned);
}

// The shipped egg hears the ground through its six parts. Sinking through a
// shallow ground zone its lower parts are out before its top is: it is on the
// ground while any part is in the zone.
class ShippedEggGroundTest : public PlayfieldTest {};

TEST_F(ShippedEggGroundTest, TheEggIsOnTheGroundWhileAnyPartIsInTheZone) {
    constexpr float kTop = 0.075f, kBottom = -0.075f;
    zone("Ground", {4.0f, 0.0f}, {2.0f, kTop - kBottom});
    engine::SceneObject* shipped = shippedEgg({4.0f, 0.45f});
    ASSERT_NE(shipped, nullptr);
    Trajectory* aim = shipped->getComponent<Trajectory>();
    ASSERT_NE(aim, nullptr);
    const char* parts[] = {"Top", "UpperLeft", "Middle", "UpperRight", "LowerLeft", "LowerRight"};
    int checked = 0, partlyIn = 0;
    for (int frame = 0; frame < 30; ++frame) {
        runFrames(1);
        // Whether some part's circle overlaps the zone, skipping frames where a
        // part is just at an edge (the step and the frame may disagree there).
        bool anyIn = false, atEdge = false;
        int in = 0;
        for (const char* name : parts) {
            engine::SceneObject* part = shipped->find(name);
            const float y = part->position().y;
            const float r = part->getComponent<engine::CircleCollider>()->radius() * 3.0f;
            const bool overlaps = y - r < kTop && y + r > kBottom;
            atEdge = atEdge || std::abs(y - r - kTop) < 0.05f || std::abs(y + r - kBottom) < 0.05f;
            anyIn = anyIn || overlaps;
            in += overlaps ? 1 : 0;
        }
        if (atEdge) continue;
        EXPECT_EQ(aim->isGround, anyIn) << "frame " << frame;
        ++checked;
        partlyIn += in > 0 && in < 6 ? 1 : 0;
    }
    EXPECT_GT(partlyIn, 0) << "some frames had the egg partly in the zone";
    EXPECT_GT(checked, 10);
}

} // namespace
