// Vibration: the play field's controller, the plug-in's class-wide switch, the
// trace, and the gamepad that stands in for a phone's vibrator.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/GamepadVibrator.h"
#include "platform/sdk/Vibrator.h"
#include "resources/VibrateController.h"
#include "support/VirtualGamepad.h"

namespace {

using engine::Vibrator;

// Keeps each duration in the order it arrives, so a test can compare the whole sequence and catch
// a lost, repeated or altered call.
class RecordingVibrator : public Vibrator {
public:
    void rumble(std::int64_t ms) override { received.push_back(ms); }
    std::vector<std::int64_t> received;
};

// An engine whose "vibrate" trace lines are kept, with a recording vibrator
// installed; the class-wide switch is put back on afterwards.
class VibratorTest : public testsupport::EngineTest {
protected:
    // Both hooks lead into this fixture: the trace writer captures `this` to fill `traced`, and
    // the plug-in holds a pointer to `device`. The destructor has to undo both before these
    // members go away.
    VibratorTest() {
        engine.setTraceWriter([this](std::string_view kind, const nlohmann::json& fields) {
            if (kind == "vibrate") traced.push_back(fields["ms"].get<std::int64_t>());
        });
        Vibrator::install(&device);
    }
    ~VibratorTest() override {
        // The switch belongs to the class, not to the fixture, so a test that left it off would
        // silence whichever test runs next in the same process.
        Vibrator::setEnabled(true);
        Vibrator::install(nullptr);
        // `engine` comes from the base class and outlives `traced`, so the writer is replaced
        // before it could push into a destroyed vector.
        engine.setTraceWriter({});
    }

    // Each call adds another "GameManager" object, so a test that needs one controller for several
    // calls keeps the returned pointer.
    VibrateController* controller() { return scene().createObject("GameManager")->addComponent<VibrateController>(); }

    RecordingVibrator device;
    std::vector<std::int64_t> traced;
};

// One route to a vibration. Every route takes the controller, even the direct plug-in call that
// ignores it, so a single test body serves them all.
struct VibrateCase {
    const char* name;
    std::function<void(VibrateController&, int)> vibrate;
};

class VibrateWaysTest : public VibratorTest, public ::testing::WithParamInterface<VibrateCase> {};

TEST_P(VibrateWaysTest, VibratesForTheGivenTimeAndTracesIt) {
    VibrateController* c = controller();
    // Three different times in a row show that each call is passed on separately and unchanged:
    // 10, 30, 100 must come out as exactly that list on both sides.
    for (int ms : {10, 30, 100}) GetParam().vibrate(*c, ms);
    const std::vector<std::int64_t> expected{10, 30, 100};
    EXPECT_EQ(device.received, expected);
    EXPECT_EQ(traced, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, VibrateWaysTest,
    ::testing::Values(VibrateCase{"Vib", [](VibrateController& c, int ms) { c.Vib(ms); }},
                      VibrateCase{"DoVibrate", [](VibrateController& c, int ms) { c.DoVibrate(ms); }},
                      // The screens call the plug-in directly.
                      VibrateCase{"PlugIn", [](VibrateController&, int ms) { Vibrator::vibrate(ms); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VibratorTest, TheSwitchOffSilencesEveryWayIncludingTheTrace) {
    VibrateController* c = controller();
    Vibrator::setEnabled(false);
    EXPECT_FALSE(Vibrator::enabled());
    c->Vib(30);
    c->DoVibrate(100);
    Vibrator::vibrate(50);
    EXPECT_TRUE(device.received.empty());
    EXPECT_TRUE(traced.empty());

    // Only the new 30 may show up after switching back on; the 30, 100 and 50 asked for while off
    // are dropped, not kept for later.
    Vibrator::setEnabled(true);
    c->Vib(30);
    EXPECT_EQ(device.received, std::vector<std::int64_t>{30});
}

TEST_F(VibratorTest, NoTimeMeansNoVibration) {
    VibrateController* c = controller();
    // Zero and a negative time are both tried, since either one must stop short of the trace as
    // well as of the device.
    c->Vib(0);
    c->Vib(-5);
    EXPECT_TRUE(device.received.empty());
    EXPECT_TRUE(traced.empty());
}

TEST_F(VibratorTest, WithoutAVibratorOnlyTheTraceHearsOfIt) {
    Vibrator::install(nullptr);
    controller()->Vib(30);
    EXPECT_EQ(traced, std::vector<std::int64_t>{30});
}

TEST_F(VibratorTest, AVibratorThatGoesUninstallsItself) {
    {
        // Installing this one replaces the fixture's `device`. When the inner scope ends, the
        // expected state is no vibrator at all, not a return to `device`.
        RecordingVibrator shortLived;
        Vibrator::install(&shortLived);
    }
    EXPECT_EQ(Vibrator::installed(), nullptr);
    controller()->Vib(30); // reaches no dead vibrator
    EXPECT_EQ(traced, std::vector<std::int64_t>{30});
}

// The desktop's vibrator rumbles a connected gamepad through SDL.
TEST(GamepadVibratorTest, RumblesAPadPluggedInDuringTheRunAndNothingWithout) {
    auto pad = std::make_unique<engine::VirtualGamepad>();
    ASSERT_TRUE(pad->attached()) << pad->error();
    // The pad is detached but its object stays alive, so its request count can still be read at
    // the end to show that nothing reached it.
    pad->detach();

    // Created while no pad is attached, so the later rumble works only if pads are looked for
    // after construction.
    engine::GamepadVibrator vibrator;
    vibrator.rumble(30); // no pad: nothing to do, and no harm

    engine::VirtualGamepad plugged;
    ASSERT_TRUE(plugged.attached()) << plugged.error();
    vibrator.rumble(30);
    // Exactly one request: the rumble made before this pad was plugged in must not be delivered
    // late.
    EXPECT_EQ(plugged.requests(), 1);
    EXPECT_GT(plugged.lowMotor(), 0);
    EXPECT_GT(plugged.highMotor(), 0);
    EXPECT_EQ(pad->requests(), 0);
}

} // namespace
