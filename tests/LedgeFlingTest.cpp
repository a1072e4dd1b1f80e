// An egg that comes to rest on a grassy ledge can be pulled back and flung.
// Stage 24's drop leaves the egg lying on its ledge; the game itself is run
// headless, the player drags on the resting egg and lets go, and only a drag
// long enough to show the aiming dots launches the egg into the pan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ProcessRunner.h"
#include "StageRun.h"

using namespace testsupport;

namespace {

constexpr int kLedgeStage = 24;
// The drop (the stage starts directly, at 0.1 s), then the egg lies still on
// the ledge, against its lip, from about 5.2 s on.
constexpr const char* kDrop = "0.7500 down 0.50 0.30\n0.8833 up\n";
// Where the resting egg lies on the default 540 x 960 screen (viewport units),
// and how many viewport units one world unit is across and up.
constexpr double kEggX = 0.3620, kEggY = 0.4252;
constexpr double kUnitAcross = 54.0 / 540.0, kUnitUp = 54.0 / 960.0;
constexpr double kRunSeconds = 14.5;

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// A press on the egg at 5.95 s, pulled by (dx, dy) world units over three
// moves a tenth of a second apart, let go at 6.45 s.
std::string fling(double dx, double dy) {
    std::string s = kDrop;
    s += "5.9500 down " + num(kEggX) + " " + num(kEggY) + "\n";
    for (int k = 1; k <= 3; ++k) {
        s += num(5.95 + 0.1 * k) + " move " + num(kEggX + dx * kUnitAcross * k / 3) + " " +
             num(kEggY + dy * kUnitUp * k / 3) + "\n";
    }
    s += "6.4500 up\n";
    return s;
}

struct FlingCase {
    const char* name;
    std::string script;
    bool lands; // the egg is flung into the pan
};

class LedgeFlingTest : public ::testing::TestWithParam<FlingCase> {};

TEST_P(LedgeFlingTest, OnlyADragThatShowsTheDotsFlingsTheRestingEgg) {
    const FlingCase& c = GetParam();
    const StageOutcome o = playStage(kLedgeStage, c.script, kRunSeconds);
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.won, c.lands);
    // A direct start stores progress only when the stage is won.
    EXPECT_EQ(o.storedStage, c.lands ? kLedgeStage + 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ledge, LedgeFlingTest,
    ::testing::Values(
        // Left lying on the ledge, the egg never reaches the pan.
        FlingCase{"left_lying", kDrop, false},
        // Pulled 0.4 units down and right: too short to show the dots, so nothing is launched.
        FlingCase{"short_pull", fling(0.15, -0.37), false},
        // Pulled about 1.9 units down and a little right: flung up and left over the ledge's lip into the pan.
        FlingCase{"long_pull", fling(0.1, -1.9), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
