// Every stage is won by its kept input script, replayed headless through the
// game itself started directly on the stage (--stage), with the egg's knocks
// and the win jingle in its trace; and from stage 2 on the drop alone (the held
// press that lets the egg go, however long it is held) does not win it. A
// direct start plays a stage exactly as a start through the loading screen and
// the menu does, only sooner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "StageRun.h"

using namespace testsupport;

namespace {

constexpr int kHandDrawnStages = 24;
constexpr int kStages = 205;

struct Fixture {
    std::string script;
    double seconds = 0;   // from "# seconds S"
    bool sticky = false;  // "# sticky": the run starts as a sticky-wall stage
    double dropTime = -1; // the first press, the one that drops the egg
};

std::string fixturePath(int stage) {
    return std::string(SUNNYSIDE_TEST_DATA) + "/stages/Stage" + std::to_string(stage) + ".input";
}

Fixture readFixture(int stage) {
    Fixture f;
    f.script = readFile(fixturePath(stage));
    std::istringstream in(f.script);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# seconds ", 0) == 0) f.seconds = std::stod(line.substr(10));
        if (line == "# sticky") f.sticky = true;
        if (!line.empty() && line[0] != '#' && f.dropTime < 0) f.dropTime = std::stod(line);
    }
    return f;
}

std::string at(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", t);
    return buf;
}

class StageFixtureTest : public ::testing::TestWithParam<int> {};

TEST_P(StageFixtureTest, KeptScriptWinsTheStageAndTheDropAloneDoesNot) {
    const int stage = GetParam();
    ASSERT_TRUE(std::filesystem::exists(fixturePath(stage))) << "no winning script kept for stage " << stage;
    const Fixture f = readFixture(stage);
    ASSERT_GT(f.seconds, 0) << "Stage" << stage << ".input has no \"# seconds\" line";
    ASSERT_GT(f.dropTime, 0) << "Stage" << stage << ".input has no press";

    const StageOutcome won = playStage(stage, f.script, f.seconds, f.sticky);
    ASSERT_TRUE(won.error.empty()) << won.error;
    EXPECT_TRUE(won.won) << "stage " << stage << " was not won within " << f.seconds << " s";
    EXPECT_EQ(won.storedStage, stage + 1);
    // Heard on the way: the egg's knocks, as loud as they were hard and never
    // closer than the egg's pacing, and the win jingle.
    EXPECT_GT(won.hits, 0) << "the egg knocked on nothing audible";
    EXPECT_GE(won.quietestHit, 0.2);
    EXPECT_LE(won.loudestHit, 1.0);
    EXPECT_GE(won.closestHits, 0.09 - 1e-6) << "knocks closer together than the pacing";
    EXPECT_TRUE(won.winSound);

    if (stage == 1) return; // the first stage teaches the drop: it alone wins
    // The drop press as a short tap, a longer hold, and held to the end.
    const std::string down = at(f.dropTime) + " down 0.5 0.3\n";
    const std::string dropOnly[] = {down + at(f.dropTime + 4 / 30.0) + " up\n",
                                    down + at(f.dropTime + 15 / 30.0) + " up\n", down};
    for (const std::string& script : dropOnly) {
        SCOPED_TRACE(script);
        const StageOutcome dropped = playStage(stage, script, f.seconds, f.sticky);
        ASSERT_TRUE(dropped.error.empty()) << dropped.error;
        EXPECT_FALSE(dropped.won);
        EXPECT_NE(dropped.storedStage, stage + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Kept, StageFixtureTest, ::testing::Range(1, kStages + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

// The same presses, as long after the stage's start, end the same way whether
// the game starts directly on the stage or goes through the loading screen and
// the menu first: the same win or none, at the same moment of the stage, the
// same progress stored.
class DirectStartTest : public ::testing::TestWithParam<int> {};

TEST_P(DirectStartTest, PlaysTheStageAsAStartThroughTheMenuDoes) {
    const int stage = GetParam();
    const Fixture f = readFixture(stage);
    ASSERT_GT(f.seconds, 0);
    const StageOutcome direct = playStage(stage, f.script, f.seconds, f.sticky, StageStart::Direct);
    ASSERT_TRUE(direct.error.empty()) << direct.error;

    // Where the stage starts behind the menu: a run without presses tells.
    const StageOutcome idle = playStage(stage, "", 8, f.sticky, StageStart::ThroughMenu);
    ASSERT_TRUE(idle.error.empty()) << idle.error;
    const double offset = idle.startTime - direct.startTime;
    ASSERT_GT(offset, 0);

    const StageOutcome menu =
        playStage(stage, shiftScript(f.script, offset), f.seconds + offset, f.sticky, StageStart::ThroughMenu);
    ASSERT_TRUE(menu.error.empty()) << menu.error;
    EXPECT_DOUBLE_EQ(menu.startTime, idle.startTime);
    EXPECT_EQ(menu.won, direct.won);
    EXPECT_EQ(menu.storedStage, direct.storedStage);
    if (direct.won && menu.won) {
        EXPECT_NEAR(menu.winTime - menu.startTime, direct.winTime - direct.startTime, 1e-6);
    }
}

// The hand-drawn stages, each of the mechanics among them.
INSTANTIATE_TEST_SUITE_P(HandDrawn, DirectStartTest, ::testing::Range(1, kHandDrawnStages + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

} // namespace
