/*
 * Checks delayed callbacks that run from a host object in the scene. The first wait creates the
 * host if there is none, and the waits advance as the tests run frames, at 30 to the second.
 * Game-time waits follow the time scale, while realtime waits do not. Destroying the host drops
 * its pending waits, and a later wait makes a new one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "foundation/Chronos.h"
#include "platform/core/Log.h"

using namespace testsupport;
using Quillmoss::Chronos;

namespace {

class ChronosTest : public EngineTest {};

TEST_F(ChronosTest, FirstWaitCreatesTheHostAndLogsOnceThenCallsBack) {
    // Must be in place before the first wait, because creating the host is what logs.
    engine::LogCapture log;
    std::vector<std::string> order;
    Chronos::WaitOnSecond([&] { order.push_back("first"); }, 0.1f);
    Chronos::WaitOnSecond([&] { order.push_back("second"); }, 0.1f);
    ASSERT_NE(scene().findObject("[UTILITY]Chronos"), nullptr);
    EXPECT_EQ(scene().count<Chronos>(), 1);
    // Four frames are about 0.133 s, just past the 0.1 s waits.
    runFrames(4);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    std::vector<std::string> texts;
    for (const auto& l : log.lines()) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Chronos usage detected!!", "Chronos Init...", "Chronos Init Done!"}));
    EXPECT_TRUE(Chronos::chronosInit());
}

TEST_F(ChronosTest, ShorterWaitFiresFirstAndZeroDelayNeverInsideTheCall) {
    std::vector<double> fired;
    Chronos::WaitOnSecond([&] { fired.push_back(0.5); }, 0.5f);
    Chronos::WaitOnSecond([&] { fired.push_back(0.2); }, 0.2f);
    Chronos::WaitOnSecond([&] { fired.push_back(0.0); }, 0.0f);
    // Even a zero delay waits for a frame, so callers may finish their own work before the
    // callback runs.
    EXPECT_TRUE(fired.empty());
    runFrames(1);
    EXPECT_EQ(fired, (std::vector<double>{0.0}));
    runFrames(20);
    EXPECT_EQ(fired, (std::vector<double>{0.0, 0.2, 0.5}));
}

TEST_F(ChronosTest, GameTimeWaitHoldsWhilePausedRealtimeWaitDoesNot) {
    bool game = false, real = false;
    Chronos::WaitOnSecond([&] { game = true; }, 0.5f);
    Chronos::WaitOnRealtimeSecond([&] { real = true; }, 0.5f);
    engine.time().setTimeScale(0);
    // One second of real time passes, twice the wait, while game time stands still.
    runFrames(30);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    engine.time().setTimeScale(1);
    // The paused frames count for nothing: the game wait still needs its full 0.5 s, and 16 frames
    // give 0.533 s.
    runFrames(16);
    EXPECT_TRUE(game);
}

TEST_F(ChronosTest, SecondHostDestroysItsOwnObjectAndAFailingCallbackEndsOnlyItsWait) {
    Chronos::CheckInit();
    Chronos* host = Chronos::instance();
    engine::SceneObject* extra = scene().createObject("extra");
    extra->addComponent<Chronos>();
    runFrames(1);
    // The whole object goes, not just the surplus component, and the first host stays the
    // instance.
    EXPECT_EQ(scene().findObject("extra"), nullptr);
    EXPECT_EQ(Chronos::instance(), host);

    engine::LogCapture log;
    bool later = false;
    Chronos::WaitOnSecond([] { throw std::runtime_error("callback broke"); }, 0.1f);
    Chronos::WaitOnSecond([&] { later = true; }, 0.2f);
    runFrames(10);
    // The exception must not reach the frame loop or stop the wait that is due after it.
    EXPECT_TRUE(later);
    EXPECT_EQ(log.lines().back().level, engine::Log::Level::Error);
}

TEST_F(ChronosTest, DestroyedHostDropsItsWaitsAndANewWaitMakesANewHost) {
    bool called = false;
    Chronos::WaitOnSecond([&] { called = true; }, 0.1f);
    scene().destroy(&Chronos::instance()->object());
    runFrames(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(Chronos::instance(), nullptr);
    Chronos::WaitOnSecond([&] { called = true; }, 0.1f);
    runFrames(10);
    EXPECT_TRUE(called);
}

} // namespace
