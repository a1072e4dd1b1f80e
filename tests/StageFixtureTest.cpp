// Each of the 205 stages (hand-drawn 1 to 24, generated after them) is won by
// its kept input script, replayed headless through the game itself, with the
// egg's knocks and the win jingle in its trace; and from
// stage 2 on the drop alone (the held press that lets the egg go, however long
// it is held) does not win it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "StageRun.h"

using namespace testsupport;

namespace {

constexpr int kStages = 205;

struct Fixture {
    std::string script;
    double seconds = 0;  // from "# seconds S"
    bool sticky = false; // "# sticky": the run starts as a sticky-wall stage
};

Fixture readFixture(int stage) {
    Fixture f;
    f.script = readFile(std::string(SUNNYSIDE_TEST_DATA) + "/stages/Stage" + std::to_string(stage) + ".input");
    std::istringstream in(f.script);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# seconds ", 0) == 0) f.seconds = std::stod(line.substr(10));
        if (line == "# sticky") f.sticky = true;
    }
    return f;
}

class StageFixtureTest : public ::testing::TestWithParam<int> {};

TEST_P(StageFixtureTest, KeptScriptWinsTheStageAndTheDropAloneDoesNot) {
    const int stage = GetParam();
    const Fixture f = readFixture(stage);
    ASSERT_GT(f.seconds, 0) << "Stage" << stage << ".input has no \"# seconds\" line";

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
    const char* dropOnly[] = {"6.3167 down 0.5 0.3\n6.45 up\n", "6.3167 down 0.5 0.3\n6.8167 up\n",
                              "6.3167 down 0.5 0.3\n"};
    for (const char* script : dropOnly) {
        SCOPED_TRACE(script);
        const StageOutcome dropped = playStage(stage, script, f.seconds, f.sticky);
        ASSERT_TRUE(dropped.error.empty()) << dropped.error;
        EXPECT_FALSE(dropped.won);
        EXPECT_EQ(dropped.storedStage, stage);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageFixtureTest, ::testing::Range(1, kStages + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

} // namespace
