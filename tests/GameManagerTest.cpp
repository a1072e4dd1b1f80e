/*
 * Checks how GameManager ends a stage, picks the black-out and sticky-wall variants and unlocks
 * helps. Each test launches the scene, sets counters or flags directly instead of playing a stage,
 * calls the manager and reads the outcome from its fields, the settings store or the trace. Cases
 * in a loop share one running game, so each sets again what it depends on.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"

using namespace testsupport;

namespace {

class GameManagerTest : public FlowTest {};

struct VariantCase {
    const char* name;
    int trigger, latest;
    bool special;
    int latestAfter;
    bool triggerKept; // otherwise a new one is drawn
};

// Both variants follow these rows. With trigger 5, a count of 3 changes nothing, 5 selects the
// variant and keeps both numbers, and 6 sets the count to 0 and draws a new trigger. In the first
// row 0 equals 0 yet selects nothing, since a trigger of 0 means none is drawn yet.
const VariantCase kVariantCases[] = {
    {"first launch draws a trigger", 0, 0, false, 0, false},
    {"count below the trigger", 5, 3, false, 3, true},
    {"count at the trigger", 5, 5, true, 5, true},
    {"count past the trigger starts afresh", 5, 6, false, 0, false},
};

TEST_F(GameManagerTest, BlackOutDecisionFollowsTheStoredCounters) {
    launch();
    SaveData& data = *gm()->saveData;
    for (const auto& c : kVariantCases) {
        SCOPED_TRACE(c.name);
        data.BlackOutTrigger(c.trigger);
        data.LatestBlackOut(c.latest);
        EXPECT_EQ(gm()->BlackOutStage(), c.special);
        EXPECT_EQ(gm()->blackOutStage, c.special);
        EXPECT_EQ(store->getInt("LatestBlackOut"), c.latestAfter);
        const int trigger = store->getInt("BlackOut");
        if (c.triggerKept) {
            EXPECT_EQ(trigger, c.trigger);
        } else {
            // A drawn trigger can only be checked by its range, which is 7 to 9 here and 4 to 6
            // for sticky walls.
            EXPECT_GE(trigger, 7);
            EXPECT_LE(trigger, 9);
        }
    }
}

TEST_F(GameManagerTest, StickyWallDecisionFollowsTheStoredCounters) {
    launch();
    SaveData& data = *gm()->saveData;
    for (const auto& c : kVariantCases) {
        SCOPED_TRACE(c.name);
        data.StickyWallTrigger(c.trigger);
        data.LatestStickyWall(c.latest);
        gm()->StickyWallStage();
        EXPECT_EQ(gm()->stickyWallStage, c.special);
        EXPECT_EQ(store->getInt("LatestStickyWall"), c.latestAfter);
        const int trigger = store->getInt("StickyWall");
        if (c.triggerKept) {
            EXPECT_EQ(trigger, c.trigger);
        } else {
            EXPECT_GE(trigger, 4);
            EXPECT_LE(trigger, 6);
        }
    }
}

TEST_F(GameManagerTest, AWonNormalStageCountsTowardTheOtherVariantOnly) {
    struct Case {
        const char* name;
        bool blackOut, stickyWall;
        int blackOutStep, stickyStep;
    };
    // A win adds 1 to the count of each variant the stage did not use, so a plain stage moves
    // both.
    const Case cases[] = {
        {"plain stage", false, false, 1, 1},
        {"black-out stage", true, false, 1, 0},
        {"sticky-wall stage", false, true, 0, 1},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData& data = *gm()->saveData;
        const int blackOut = data.LatestBlackOut(), sticky = data.LatestStickyWall();
        const int stage = sm()->LatestStage();
        gm()->blackOutStage = c.blackOut;
        gm()->stickyWallStage = c.stickyWall;
        gm()->FinishGame(true);
        EXPECT_EQ(data.LatestBlackOut(), blackOut + c.blackOutStep);
        EXPECT_EQ(data.LatestStickyWall(), sticky + c.stickyStep);
        EXPECT_FALSE(gm()->blackOutStage);
        EXPECT_EQ(store->getInt("Stage"), stage + 1);
        EXPECT_EQ(ui()->currState, Enums::UISTATE::WIN);
        runSeconds(0.8);
    }
}

// Three is also the count from which CanDoGiantEgg holds, so a win takes that help away again.
TEST_F(GameManagerTest, AWinClearsTheGiantEggCountOnlyFromThree) {
    launch();
    for (const auto& [before, after] : {std::pair{2, 2}, std::pair{3, 0}, std::pair{5, 0}}) {
        gm()->giantEggCount = before;
        gm()->FinishGame(true);
        EXPECT_EQ(gm()->giantEggCount, after) << "from " << before;
        runSeconds(0.8);
    }
}

TEST_F(GameManagerTest, HelpsUnlockAtTheirThresholds) {
    launch();
    GameManager* g = gm();
    // Streaks 3 and 4 unlock the light alone; from 5 the level can be skipped too.
    for (int streak = 0; streak <= 6; ++streak) {
        g->loseStreak = streak;
        EXPECT_EQ(g->CanDoSkipLevel(), streak >= 5) << streak;
        EXPECT_EQ(g->CanDoLightOn(), streak >= 3) << streak;
    }
    g->giantEggCount = 1;
    EXPECT_FALSE(g->CanDoGiantEgg());
    g->giantEggCount = 3;
    EXPECT_TRUE(g->CanDoGiantEgg());
}

TEST_F(GameManagerTest, RestingEggIsPraisedByLoseStreakAndWinsTwoSecondsLater) {
    const std::pair<int, const char*> cases[] = {{0, "Perfect"}, {3, "Great"}, {4, "Cool"}};
    launch();
    for (const auto& [streak, word] : cases) {
        SCOPED_TRACE(word);
        gm()->loseStreak = streak;
        gm()->splatted = false;
        gm()->countingStart = true;
        const std::size_t effects = linesOf("effect").size();
        const int wins = stateCount("WIN");
        const double rested = engine.time().time();
        gm()->startRoutine(gm()->Countdown(1.0f));
        // No frame has run since startRoutine, so the routine must reach this point within that
        // call.
        EXPECT_FALSE(gm()->countingStart);
        ASSERT_TRUE(runUntil([&] { return stateCount("WIN") > wins; }, 90));
        // The win comes after 2 seconds although Countdown was given 1; the margin is one and a
        // half frames, 0.05 seconds.
        EXPECT_NEAR(engine.time().time() - rested, 2.0, 1.5 / 30.0);
        const auto lines = linesOf("effect");
        ASSERT_EQ(lines.size(), effects + 1);
        EXPECT_EQ(lines.back()->fields["name"], word);
        EXPECT_EQ(gm()->loseStreak, 0);
        runSeconds(0.8);
    }
}

TEST_F(GameManagerTest, ACrackDuringTheCountdownStopsTheWin) {
    launch();
    const int wins = stateCount("WIN");
    gm()->splatted = false;
    gm()->startRoutine(gm()->Countdown(1.0f));
    runSeconds(0.5);
    // This is 15 frames in, before the win is due at 2 seconds; the 3 seconds that follow run past
    // that moment.
    gm()->splatted = true; // the egg cracked on a respawn zone
    runSeconds(3.0);
    EXPECT_EQ(stateCount("WIN"), wins);
    EXPECT_TRUE(linesOf("effect").empty()) << "no praise word for a cracked egg";
    EXPECT_EQ(store->getInt("Stage", 1), 1);
}

TEST_F(GameManagerTest, ResetEndsTheCountdownAndPutsThePlayFieldAway) {
    launch();
    const int wins = stateCount("WIN");
    gm()->startRoutine(gm()->Countdown(1.0f));
    gm()->ResetGame();
    // Longer than the 2 seconds a countdown takes to win, so a routine that survived the reset
    // would show up.
    runSeconds(3.0);
    EXPECT_EQ(stateCount("WIN"), wins);
    EXPECT_FALSE(gm()->isGameStarted);
    EXPECT_FALSE(sm()->stage[0]->activeSelf());
    EXPECT_FALSE(rm()->egg->activeSelf());
}

} // namespace
