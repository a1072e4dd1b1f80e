/*
 * Checks the tween functions by running an engine frame by frame and reading back the objects they
 * change. A tween is made with a target and a length in seconds, can be adjusted through the
 * handle it returns, and then advances only as frames run, 1/30 s each unless a test passes
 * another step. Its start value is the one the object has when the tween is made, which several
 * tests build on. End values are often compared exactly, so a finished tween has to land on its
 * target and not merely close to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/animation/Ease.h"
#include "platform/animation/TweenSystem.h"
#include "platform/animation/Tweens.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"

using namespace testsupport;
using engine::Ease;
using engine::SceneObject;
using engine::Ticks;
using engine::Vec3;
namespace Tweens = engine::Tweens;

namespace {

class TweenTest : public EngineTest {
protected:
    SceneObject* make(const char* name, Vec3 position = {}) {
        SceneObject* o = scene().createObject(name);
        o->setPosition(position);
        return o;
    }
};

// The angle a from b, folded into (-180, 180].
float angleFrom(float a, float b) { return engine::deltaAngle(b, a); }

// atHalf is the curve's value at 0.5: 0.5 squared gives 0.25 for InQuad, and its mirror image
// OutQuad gives 1 - 0.25 = 0.75. The cubic pair gives 0.125 and 0.875 in the same way.
struct EaseCase {
    Ease ease;
    float atHalf;
};

class TweenEaseCurveTest : public ::testing::TestWithParam<EaseCase> {};

// All the curves share their end points, so only the midpoint tells them apart. Linear and the two
// in-out curves pass 0.5 alike and are not distinguished from each other here.
TEST_P(TweenEaseCurveTest, StartsAtZeroEndsAtOneAndPassesItsMidpoint) {
    const EaseCase c = GetParam();
    EXPECT_FLOAT_EQ(engine::evaluateEase(c.ease, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(engine::evaluateEase(c.ease, 1.0f), 1.0f);
    EXPECT_NEAR(engine::evaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Curves, TweenEaseCurveTest,
                         ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::InQuad, 0.25f},
                                           EaseCase{Ease::OutQuad, 0.75f}, EaseCase{Ease::InOutQuad, 0.5f},
                                           EaseCase{Ease::InCubic, 0.125f}, EaseCase{Ease::OutCubic, 0.875f},
                                           EaseCase{Ease::InOutSine, 0.5f}));

TEST_F(TweenTest, DefaultEaseIsOutQuadraticAndEndsExactlyOnTarget) {
    SceneObject* hand = make("hand", {0, 3, 1});
    Tweens::moveX(hand, 10.0f, 1.0f);
    runFrames(15); // half a second
    // No ease was set, so this value shows the default: OutQuad is 0.75 at half time, and 0.75 of
    // 10 is 7.5. A linear tween would be at 5.
    EXPECT_NEAR(hand->position().x, 7.5f, 1e-4f);
    EXPECT_EQ(hand->position().y, 3.0f); // only x moves
    EXPECT_EQ(hand->position().z, 1.0f);
    runFrames(15);
    EXPECT_EQ(hand->position().x, 10.0f);
}

TEST_F(TweenTest, StartValueIsTakenWhenMadeAndFirstStepIsTheNextTweenPhase) {
    SceneObject* o = make("o");
    Tweens::moveX(o, 30.0f, 1.0f).setEase(Ease::Linear);
    // The tween keeps its start of 0 and overwrites this position in the next frame. Had it read
    // the start late, x would be near 97.7 instead of 1.
    o->setPosition({100, 0, 0}); // a move by code after the tween was made
    runFrames(1);
    EXPECT_NEAR(o->position().x, 1.0f, 1e-4f); // 0 → 30 over a second, one frame in

    // A tween made in a completion step does not move in the phase that made it.
    SceneObject* next = make("next");
    // This tween lasts one frame, so its callback runs within the next tween phase and makes the
    // second tween there. That one must wait a frame, and then covers half of its two-frame way: 2
    // * 0.5 = 1.
    Tweens::localMove(make("first"), {1, 0, 0}, 1.0f / 30.0f).onComplete([next] {
        Tweens::moveX(next, 2.0f, 2.0f / 30.0f).setEase(Ease::Linear);
    });
    runFrames(1);
    EXPECT_EQ(next->position().x, 0.0f);
    runFrames(1);
    EXPECT_NEAR(next->position().x, 1.0f, 1e-4f);
}

struct TurnCase {
    const char* name;
    bool local;
    float parentRotation;
    float start; // world or local, as the tween
    float target;
    float atHalf; // with a linear ease
};

// TweenTest is already a test fixture, so only the parameter interface is added to it.
class TweenTurnTest : public TweenTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TweenTurnTest, TurnsTheShortWayAndEndsOnTheTarget) {
    const TurnCase c = GetParam();
    SceneObject* parent = make("parent");
    parent->setRotation(c.parentRotation);
    SceneObject* flipper = scene().createObject("flipper", parent);
    if (c.local) {
        flipper->setLocalRotation(c.start);
        Tweens::localRotate(flipper, c.target, 1.0f).setEase(Ease::Linear);
    } else {
        flipper->setRotation(c.start);
        Tweens::rotate(flipper, c.target, 1.0f).setEase(Ease::Linear);
    }
    auto read = [&] { return c.local ? flipper->localRotation() : flipper->rotation(); };
    // The size of the shorter turn, for example 20 degrees from 350 to 10 and 90 from 0 to 270. A
    // turn the long way would soon be further from the start than this, which the loop checks on
    // each frame up to half time.
    const float span = std::fabs(angleFrom(c.target, c.start));
    for (int frame = 1; frame <= 15; ++frame) {
        runFrames(1);
        EXPECT_LE(std::fabs(angleFrom(read(), c.start)), span + 1e-3f) << "frame " << frame << " went the long way";
    }
    // Compared as a folded difference, so that 0 and 360 count as the same angle.
    EXPECT_NEAR(angleFrom(read(), c.atHalf), 0.0f, 1e-3f);
    runFrames(15);
    EXPECT_NEAR(angleFrom(read(), c.target), 0.0f, 1e-4f);
}

// In WorldUnderATurnedParent the parent stands at 40, so the world angles 350 and 10 are the local
// angles 310 and 330, while the tween must still pass world 0 at half time.
// ThreeQuartersIsAQuarterBack goes from 0 back to -90, which is 270, and so passes 315.
INSTANTIATE_TEST_SUITE_P(Angles, TweenTurnTest,
                         ::testing::Values(TurnCase{"AcrossZeroUp", false, 0, 350, 10, 0},
                                           TurnCase{"AcrossZeroDown", false, 0, 10, 350, 0},
                                           TurnCase{"ThreeQuartersIsAQuarterBack", false, 0, 0, 270, 315},
                                           TurnCase{"WorldUnderATurnedParent", false, 40, 350, 10, 0},
                                           TurnCase{"LocalAcrossZero", true, 40, 350, 10, 0},
                                           TurnCase{"LocalFlipperPress", true, 0, 20, 7.5f, 13.75f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, GameTimeTweenStandsStillAtTimeScaleZeroRealTimeTweenGoesOn) {
    SceneObject* game = make("game");
    SceneObject* real = make("real");
    SceneObject* real2 = make("real2");
    Tweens::moveX(game, 1.0f, 0.5f);
    // setRealtime and setUpdate(true) are two ways to ask for the same thing: a tween that ignores
    // the time scale.
    Tweens::moveX(real, 1.0f, 0.5f).setRealtime();
    Tweens::moveX(real2, 1.0f, 0.5f).setUpdate(true);
    engine.time().setTimeScale(0);
    runFrames(30);
    EXPECT_EQ(game->position().x, 0.0f);
    EXPECT_EQ(real->position().x, 1.0f);
    EXPECT_EQ(real2->position().x, 1.0f);
    engine.time().setTimeScale(1);
    // No time passed for the game tween while the scale was 0, so it now gets its full half second
    // of 15 frames.
    runFrames(15);
    EXPECT_EQ(game->position().x, 1.0f);
}

// framesToEnd steps must add up to the whole half second, as the test demands that one frame fewer
// leaves the callback unrun.
struct RateCase {
    int fps;
    int framesToEnd; // of a half-second tween
};

class TweenFrameRateTest : public TweenTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(TweenFrameRateTest, CompletionRunsOnceInTheFrameTheDurationIsReached) {
    const RateCase c = GetParam();
    const Ticks step = engine::kTicksPerSecond / c.fps;
    SceneObject* badge = make("badge");
    int completions = 0;
    std::uint64_t completedIn = 0;
    Tweens::scale(badge, 0.0f, 0.5f).onComplete([&] {
        ++completions;
        completedIn = frame();
    });
    runFrames(c.framesToEnd - 1, step);
    EXPECT_EQ(completions, 0);
    runFrames(1, step);
    EXPECT_EQ(completions, 1);
    // The tween is made before the first frame runs, so the engine's frame number equals the
    // number of frames the tween has had.
    EXPECT_EQ(completedIn, static_cast<std::uint64_t>(c.framesToEnd));
    EXPECT_EQ(badge->localScale(), Vec3(0, 0, 0));
    // Another full second, to show that the callback does not run again.
    runFrames(c.fps, step);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, TweenFrameRateTest,
                         ::testing::Values(RateCase{30, 15}, RateCase{50, 25}, RateCase{60, 30}, RateCase{144, 72}),
                         [](const auto& info) { return std::to_string(info.param.fps) + "fps"; });

TEST_F(TweenTest, KillStopsEveryTweenOfTheObjectWithoutCompletingIt) {
    SceneObject* hand = make("hand");
    SceneObject* other = make("other");
    bool handDone = false, otherDone = false;
    Tweens::moveX(hand, 10.0f, 1.0f).onComplete([&] { handDone = true; });
    Tweens::scale(hand, 3.0f, 1.0f);
    Tweens::moveX(other, 10.0f, 1.0f).onComplete([&] { otherDone = true; });
    runFrames(6);
    const float stoppedAt = hand->position().x;
    const Vec3 scaleAt = hand->localScale();
    // kill returns how many tweens it stopped, here the move and the scale. It leaves the values
    // where they were, neither at the target nor back at the start, and tweens of other objects
    // carry on.
    EXPECT_EQ(Tweens::kill(hand), 2);
    EXPECT_EQ(Tweens::count(hand), 0);
    runFrames(60);
    EXPECT_FALSE(handDone);
    EXPECT_EQ(hand->position().x, stoppedAt);
    EXPECT_EQ(hand->localScale(), scaleAt);
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(other->position().x, 10.0f);
}

TEST_F(TweenTest, HandleKillCanCompleteAndADeadHandleDoesNothing) {
    SceneObject* o = make("o");
    int done = 0;
    engine::Tween t = Tweens::moveX(o, 4.0f, 1.0f).onComplete([&] { ++done; });
    runFrames(3);
    // With true, kill first puts the object on its target and runs the completion; kill by object
    // above did neither.
    t.kill(true);
    EXPECT_EQ(o->position().x, 4.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.isActive());
    t.kill(true);
    // Calls on a dead handle still chain but have no effect. If this callback were attached and
    // run, done would be 11.
    t.setDelay(1).onComplete([&] { done += 10; });
    runFrames(40);
    EXPECT_EQ(done, 1);
}

struct PunchCase {
    const char* name;
    Vec3 start;
    float elasticity;
};

class TweenPunchTest : public TweenTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(TweenPunchTest, SwingsAroundTheStartAndEndsExactlyOnIt) {
    const PunchCase c = GetParam();
    SceneObject* label = make("label");
    label->setLocalScale(c.start);
    Tweens::punchScale(label, {0.5f, 0.5f, 0.5f}, 0.3f, 10, c.elasticity);
    // Both start from the resting scale, so a swing that never goes below it leaves lowest
    // unchanged. Only x is sampled; the final comparison covers all three axes.
    float highest = c.start.x, lowest = c.start.x;
    // Eight frames at 60 per second cover about 0.13 s of the 0.3 s punch, enough to see it swing
    // out and, with elasticity 1, back past the start. With elasticity 0 it may not go below the
    // start.
    for (int i = 0; i < 8; ++i) {
        runFrames(1, engine::kTicksPerSecond / 60);
        highest = std::max(highest, label->localScale().x);
        lowest = std::min(lowest, label->localScale().x);
    }
    EXPECT_GT(highest, c.start.x + 0.1f);
    if (c.elasticity == 0) {
        EXPECT_GE(lowest, c.start.x);
    } else {
        EXPECT_LT(lowest, c.start.x);
    }
    // Now 28 frames, or about 0.47 s, have passed and the punch is over.
    runFrames(20, engine::kTicksPerSecond / 60);
    EXPECT_EQ(label->localScale(), c.start);
}

INSTANTIATE_TEST_SUITE_P(Punches, TweenPunchTest,
                         ::testing::Values(PunchCase{"Elastic", {1, 1, 1}, 1.0f},
                                           PunchCase{"NoSwingBack", {2, 2, 1}, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, RestartedPunchFromAResetScaleNeverGrowsCumulatively) {
    SceneObject* combo = make("combo");
    for (int catchNo = 0; catchNo < 5; ++catchNo) {
        // The reset has to come before the new punch is made: after two frames the scale is in
        // mid-swing, and a punch started from there would take that as its resting scale and end
        // on it.
        combo->setLocalScale({1, 1, 1});
        Tweens::kill(combo);
        Tweens::punchScale(combo, {0.5f, 0.5f, 0.5f}, 0.3f, 10, 1);
        runFrames(2);
    }
    runFrames(15);
    EXPECT_EQ(combo->localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, SeveralTweensOnOnePropertyAllRunAndTheLastMadeWins) {
    SceneObject* o = make("o");
    std::vector<std::string> completed;
    Tweens::moveX(o, 10.0f, 1.0f).setEase(Ease::Linear).onComplete([&] { completed.push_back("first"); });
    Tweens::moveX(o, -10.0f, 1.0f).setEase(Ease::Linear).onComplete([&] { completed.push_back("second"); });
    runFrames(15);
    // Both tweens write x in each frame, in the order they were made. At half time the first
    // writes 5 and the second then replaces it with -5, yet both run to their end and complete.
    EXPECT_NEAR(o->position().x, -5.0f, 1e-4f);
    runFrames(15);
    EXPECT_EQ(o->position().x, -10.0f);
    EXPECT_EQ(completed, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TweenTest, KeepsRunningOnAnInactiveObjectAndEndsQuietlyOnADestroyedOne) {
    SceneObject* badge = make("badge");
    SceneObject* gone = make("gone");
    badge->setActive(false);
    bool badgeDone = false, goneDone = false;
    Tweens::scale(badge, 2.0f, 0.2f).onComplete([&] { badgeDone = true; });
    Tweens::moveX(gone, 5.0f, 0.2f).onComplete([&] { goneDone = true; });
    runFrames(2);
    // Destroyed two frames into a six-frame tween. The tween must leave the system without calling
    // its completion, while the one on the inactive object finishes as usual.
    scene().destroy(gone);
    runFrames(10);
    EXPECT_TRUE(badgeDone);
    EXPECT_EQ(badge->localScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(goneDone);
    EXPECT_EQ(engine.system<engine::TweenSystem>().runningCount(), 0u);
}

TEST_F(TweenTest, DelayHoldsTheTweenAtItsStart) {
    SceneObject* o = make("o");
    Tweens::moveX(o, 1.0f, 0.5f).setDelay(0.5f);
    runFrames(14);
    EXPECT_EQ(o->position().x, 0.0f);
    // The delay of 15 frames is now used up but the movement has only its start value; the next 15
    // frames carry the half second of movement itself.
    runFrames(1);
    EXPECT_NEAR(o->position().x, 0.0f, 1e-5f);
    runFrames(15);
    EXPECT_EQ(o->position().x, 1.0f);
}

TEST_F(TweenTest, FailingCompletionIsLoggedAndTheOtherTweensGoOn) {
    engine::LogCapture log;
    SceneObject* o = make("o");
    bool later = false;
    // Both tweens end in the same frame, and this one was made first, so its exception comes
    // before the other's completion. It must be caught and logged there, or later would stay
    // false.
    Tweens::moveX(o, 1.0f, 0.1f).onComplete([] { throw std::runtime_error("hand broke"); });
    Tweens::scale(o, 2.0f, 0.1f).onComplete([&] { later = true; });
    runFrames(3);
    EXPECT_TRUE(later);
    EXPECT_EQ(o->position().x, 1.0f);
    EXPECT_TRUE(log.contains("tween completion failed: hand broke"));
}

} // namespace
