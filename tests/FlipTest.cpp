/*
 * Feeds pointer and key presses to two kinds of flipper and checks what they do to the physics and
 * to the game's state. FlipNoTween reverses a hinge motor, counts presses and lets a held press
 * drop the egg from the waiting hand; Flip turns its own object and kicks the body lying on it.
 * Input takes effect only when a frame runs, so the tests push it, run at least one frame and then
 * read the result. The fixtures build a flipper in the scene, and the parameterised suites reuse
 * them with tables of cases.
 */
#include <cmath>

#include "PlayfieldFixture.h"
#include "platform/core/Engine.h"
#include "platform/ui/ScreenInput.h"
#include "playfield/Flip.h"
#include "playfield/FlipNoTween.h"

using testsupport::PlayfieldTest;

namespace {

// ---- the motorised flipper ---------------------------------------------------

class FlipNoTweenTest : public PlayfieldTest {
protected:
    FlipNoTween* flipper = nullptr;
    engine::HingeJoint* joint = nullptr;

    // The arm is 1.6 long and its anchor lies at -0.8, so it swings about its left end, at most 45
    // degrees either way. The flipper is added after the joint it drives, and one frame runs so
    // that it is started before a test presses.
    void SetUp() override {
        PlayfieldTest::SetUp();
        engine::SceneObject* arm = scene().createObject("Flipper");
        arm->setPosition({0.0f, -3.0f});
        arm->addComponent<engine::Rigidbody>();
        arm->addComponent<engine::BoxCollider>(engine::Vec2{1.6f, 0.2f});
        joint = arm->addComponent<engine::HingeJoint>();
        joint->setAnchor({-0.8f, 0.0f});
        joint->setUseMotor(true);
        joint->setUseLimits(true);
        joint->setLimits(-45.0f, 45.0f);
        flipper = arm->addComponent<FlipNoTween>();
        runFrames(1);
    }

    // Presses at the given height, where 0 is the bottom of the view, and runs the frame that
    // handles it. The pointer stays down until the test calls pointerUp, so further frames see a
    // held press.
    void press(float viewportY) {
        pointerDown(0.5f, viewportY);
        runFrames(1);
    }
};

struct PressCase {
    const char* name;
    float viewportY;
    bool flips;
};

class FlipNoTweenPressTest : public FlipNoTweenTest, public ::testing::WithParamInterface<PressCase> {};

// The count starts at 1, so a press that flips makes it 2. At height 0.1 the motor gets -speed and
// the arm passes -20 degrees within 0.3 seconds; the release then sends it past +20.
TEST_P(FlipNoTweenPressTest, OnlyPressesInTheLowerSeventyPercentFlipAndCount) {
    const bool flips = GetParam().flips;
    press(GetParam().viewportY);
    EXPECT_FLOAT_EQ(joint->motor().motorSpeed, flips ? -flipper->speed : 0.0f);
    EXPECT_EQ(gm->giantEggCount, flips ? 2 : 1);
    runSeconds(0.3f);
    if (flips) {
        EXPECT_LT(joint->jointAngle(), -20.0f) << "the arm swings down under the reversed motor";
    } else {
        // A motor that is on with speed 0 works as a brake, so without a flip the arm stays within
        // a degree of level.
        EXPECT_NEAR(joint->jointAngle(), 0.0f, 1.0f);
    }

    // The release runs the motor forward wherever it happens.
    pointerUp();
    runFrames(1);
    EXPECT_FLOAT_EQ(joint->motor().motorSpeed, flipper->speed);
    runSeconds(0.5f);
    EXPECT_GT(joint->jointAngle(), 20.0f);
}

// The line itself belongs to the flipping side: 0.7 flips and 0.72 does not.
INSTANTIATE_TEST_SUITE_P(Heights, FlipNoTweenPressTest,
                         ::testing::Values(PressCase{"low", 0.1f, true}, PressCase{"middle", 0.5f, true},
                                           PressCase{"atTheLine", 0.7f, true}, PressCase{"justAbove", 0.72f, false},
                                           PressCase{"top", 0.95f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press held below the line while the hand waits drops the egg, in any
// screen state but the leave screen (the menu shows over a live stage).
struct HoldCase {
    const char* name;
    Enums::UISTATE state;
    float viewportY;
    bool drops;
};

class FlipNoTweenHoldTest : public FlipNoTweenTest, public ::testing::WithParamInterface<HoldCase> {};

// The frame of the press and the frames of the hold are told apart: the first leaves the egg
// alone, and the next two, with the pointer still down, may drop it.
TEST_P(FlipNoTweenHoldTest, AHeldPressDropsTheEggFromTheWaitingHand) {
    handWaiting();
    ui->currState = GetParam().state;
    press(GetParam().viewportY);
    EXPECT_FALSE(egg->activeSelf()) << "the frame of the press never drops the egg";
    runFrames(2);
    EXPECT_EQ(egg->activeSelf(), GetParam().drops);
    // isFinished stays true as long as the hand still has the egg to drop, and the drop clears it.
    EXPECT_EQ(hand->isFinished, !GetParam().drops);
    if (GetParam().drops) {
        // A drop from the menu also moves the screen state on to the game; from the game it stays
        // as it was.
        EXPECT_EQ(ui->currState, Enums::UISTATE::INGAME);
    }
}

INSTANTIATE_TEST_SUITE_P(States, FlipNoTweenHoldTest,
                         ::testing::Values(HoldCase{"menu", Enums::UISTATE::MENU, 0.3f, true},
                                           HoldCase{"inGame", Enums::UISTATE::INGAME, 0.6f, true},
                                           HoldCase{"menuAboveTheLine", Enums::UISTATE::MENU, 0.8f, false},
                                           HoldCase{"leaveScreen", Enums::UISTATE::LEAVE, 0.3f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The press begins while the hand is still on its way and is never repeated, so it is the holding
// that counts, not a new press after the arrival. The egg then appears at the hand's end point.
TEST_F(FlipNoTweenTest, APressHeldFromBeforeTheHandArrivesDropsOnceItWaits) {
    sm->RespawnPlayer(0);
    press(0.3f);
    runSeconds(0.3f);
    EXPECT_FALSE(egg->activeSelf()) << "the hand is still sliding in";
    ASSERT_GT(runUntil([&] { return egg->activeSelf(); }, 0.5f), 0.0f);
    EXPECT_NEAR(egg->position().x, kEndPoint.x, 1e-4f);
}

// The leave screen holds back only the drop: the motor still reverses and the count still goes
// from 1 to 2.
TEST_F(FlipNoTweenTest, TheLeaveScreenStillFlipsAndCounts) {
    handWaiting();
    ui->currState = Enums::UISTATE::LEAVE;
    press(0.3f);
    EXPECT_FLOAT_EQ(joint->motor().motorSpeed, -flipper->speed);
    EXPECT_EQ(gm->giantEggCount, 2);
}

TEST_F(FlipNoTweenTest, NothingHappensWhilePausedNotEvenTheRelease) {
    handWaiting();
    // One frame of pressing reverses the motor and counts, giving 2, but does not yet drop the
    // egg. The pause therefore begins with the egg still in the hand, and neither the release nor
    // the second press may change anything.
    press(0.3f);
    gm->isGamePaused = true;
    pointerUp();
    runFrames(1);
    EXPECT_FLOAT_EQ(joint->motor().motorSpeed, -flipper->speed) << "the motor keeps its last speed";
    press(0.3f);
    runFrames(2);
    EXPECT_EQ(gm->giantEggCount, 2);
    EXPECT_FALSE(egg->activeSelf());
}

TEST_F(FlipNoTweenTest, AnAdvertHoldingTheInputKeepsPressesOffTheFlipperAndTheHand) {
    handWaiting();
    // The speed is read rather than assumed, since the check is only that the blocked press leaves
    // it unchanged.
    const float restSpeed = joint->motor().motorSpeed;
    engine.system<engine::ScreenInput>().setInputBlocked(true);
    press(0.3f);
    runFrames(3);
    EXPECT_FLOAT_EQ(joint->motor().motorSpeed, restSpeed);
    EXPECT_EQ(gm->giantEggCount, 1);
    EXPECT_FALSE(egg->activeSelf()) << "a held press under an advert drops no egg";
    // The pointer is let go, and a frame run, while the input is still blocked. The press after
    // the block is lifted is then a new one and not the old one still held.
    pointerUp();
    runFrames(1);
    engine.system<engine::ScreenInput>().setInputBlocked(false);
    press(0.3f);
    EXPECT_FLOAT_EQ(joint->motor().motorSpeed, -flipper->speed) << "presses act again once the advert is gone";
}

// Each round needs its release and a frame, or the next press would be a continued hold. Three
// presses on top of the starting 1 give 4.
TEST_F(FlipNoTweenTest, EveryCountedPressRaisesTheGiantEggCount) {
    for (int i = 0; i < 3; ++i) {
        press(0.3f);
        pointerUp();
        runFrames(1);
    }
    EXPECT_EQ(gm->giantEggCount, 4);
    EXPECT_TRUE(gm->CanDoGiantEgg());
}

// ---- the tweened flipper --------------------------------------------------------

class FlipTest : public PlayfieldTest {
protected:
    Flip* flip = nullptr;
    engine::SceneObject* arm = nullptr;
    engine::Rigidbody* ball = nullptr;

    // A flipper with the egg (a square block so that it stays put on the slope)
    // lying on it, or on the ground beside it.
    void build(bool eggOnFlipper) {
        // Each test calls this itself, because it chooses where the egg lies. On the ground the
        // block's underside is at -0.75 - 0.15 = -0.9, exactly the ground's top; on the flipper it
        // overlaps slightly, so they touch from the start.
        arm = scene().createObject("Flip");
        // Both surfaces have friction 1, well above the 0.36 (the tangent of 20 degrees) needed to
        // keep the block from sliding down the tilted flipper.
        arm->addComponent<engine::BoxCollider>(engine::Vec2{2.0f, 0.2f})->setFriction(1.0f);
        flip = arm->addComponent<Flip>();
        solid("Ground", {6.0f, -1.0f}, {4.0f, 0.2f})->getComponent<engine::BoxCollider>()->setFriction(1.0f);
        engine::SceneObject* e = scene().createObject("EggBlock");
        e->setTag("Player");
        e->setPosition(eggOnFlipper ? engine::Vec2{0.0f, 0.2f} : engine::Vec2{6.0f, -0.75f});
        ball = e->addComponent<engine::Rigidbody>();
        e->addComponent<engine::BoxCollider>(engine::Vec2{0.3f, 0.3f})->setFriction(1.0f);
        runSeconds(1.0f); // settles
    }
};

TEST_F(FlipTest, TheFirstFrameTiltsItToMinusTwentyAndPressAndReleaseSwingIt) {
    build(false);
    EXPECT_FLOAT_EQ(arm->rotation(), Flip::kStartAngle);
    // Height 0.9 would be above the line for the motorised flipper; this one answers to a press
    // there too.
    pointerDown(0.5f, 0.9f);
    runSeconds(0.2f);
    EXPECT_NEAR(arm->rotation(), Flip::kPressedAngle, 1e-3f);
    pointerUp();
    runSeconds(0.6f);
    EXPECT_NEAR(arm->rotation(), Flip::kReleasedAngle, 1e-3f) << "the release turns it to +20, not back to -20";
    EXPECT_FALSE(flip->isOn);
    // The block lies at x = 6, while the flipper reaches only 1 unit from the origin.
    EXPECT_LT(ball->velocity().length(), 0.05f) << "an egg that does not touch gets no kick";
}

TEST_F(FlipTest, AnAdvertHoldingTheInputKeepsTheFlipperStill) {
    build(false);
    engine.system<engine::ScreenInput>().setInputBlocked(true);
    pointerDown(0.5f, 0.3f);
    runSeconds(0.2f);
    EXPECT_FLOAT_EQ(arm->rotation(), Flip::kStartAngle);
}

// Pointer and key are separate flags so that one case can press both in the same frame, which must
// still give a single kick.
struct KickCase {
    const char* name;
    bool pointer;
    bool space;
};

class FlipKickTest : public FlipTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(FlipKickTest, OnePressGivesTheRestingEggOneKickAlongTheFlipper) {
    build(true);
    ASSERT_TRUE(flip->isOn) << "the egg should lie on the flipper";
    ASSERT_EQ(flip->obj.get(), ball);
    // Read before the press, which turns the arm. At -20 degrees this direction is about (0.34,
    // 0.94), so the kick pushes the egg to the right as well as up.
    const engine::Vec2 up = arm->transformDirection({0, 1});
    // The kick is measured as a change in velocity, so any motion left over from settling does not
    // count towards it.
    const engine::Vec2 before = ball->velocity();

    if (GetParam().pointer) pointerDown(0.5f, 0.9f);
    if (GetParam().space) engine.system<engine::Input>().pushKey(engine::Key::Space, true);
    runFrames(1);
    const engine::Vec2 kick = ball->velocity() - before;
    EXPECT_NEAR(kick.x, up.x * flip->forcePower, 0.05f);
    EXPECT_NEAR(kick.y, up.y * flip->forcePower, 0.05f);

    // Held: the kick is not repeated; the egg only slows under gravity.
    const float afterKick = ball->velocity().y;
    // A second kick would raise the upward speed again, so a lower speed after two more held
    // frames shows that there was none.
    runFrames(2);
    EXPECT_LT(ball->velocity().y, afterKick);
}

INSTANTIATE_TEST_SUITE_P(Presses, FlipKickTest,
                         ::testing::Values(KickCase{"pointer", true, false}, KickCase{"space", false, true},
                                           KickCase{"both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped egg lands on the flipper part by part and rolls down it to the
// stop at its low end; parts lift off while others still lie on it, and the egg
// stays on the flipper for the press to kick.
TEST_F(FlipTest, TheShippedEggLyingOnTheFlipperIsKickedByThePress) {
    // Four landing points along the flipper, each with its own flipper, stop and egg, built around
    // x = 20, away from the rest of the stage.
    for (const float x : {-0.6f, -0.3f, 0.0f, 0.3f}) {
        SCOPED_TRACE(testing::Message() << "dropped at " << x);
        engine::SceneObject* flipper = scene().createObject("Flip");
        flipper->setPosition({20.0f, 0.0f});
        flipper->addComponent<engine::BoxCollider>(engine::Vec2{2.0f, 0.2f})->setFriction(1.0f);
        Flip* f = flipper->addComponent<Flip>();
        // The flipper is 2 long and centred at 20, so its right end, the low one at -20 degrees,
        // is at about 21, where the stop catches the rolling egg.
        engine::SceneObject* stop = solid("Stop", {21.0f, 0.0f}, {0.2f, 1.0f});
        engine::SceneObject* shipped = shippedEgg({20.0f + x, 0.8f});
        ASSERT_NE(shipped, nullptr);
        engine::Rigidbody* middle = shipped->find("Middle")->getComponent<engine::Rigidbody>();
        runSeconds(1.5f);
        ASSERT_GT(middle->position().y, -0.2f) << "the egg should lie on the flipper";
        EXPECT_TRUE(f->isOn);
        ASSERT_TRUE(f->obj);
        // The egg is several bodies, and the one measured is whichever the flipper holds in obj,
        // not necessarily the middle part.
        const engine::Vec2 before = f->obj->velocity();
        pointerDown(0.5f, 0.9f);
        runFrames(1);
        EXPECT_GT(f->obj->velocity().y - before.y, 1.0f) << "the press kicks the egg";
        // The release gets a frame of its own so that the next round's press is a new one, and
        // another frame follows the destroy calls before the next flipper is built in the same
        // place.
        pointerUp();
        runFrames(1);
        for (engine::SceneObject* o : {shipped, flipper, stop}) scene().destroy(o);
        runFrames(1);
    }
}

} // namespace
