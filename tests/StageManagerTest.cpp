/*
 * Checks how one stage follows another, with the game flow run inside the test process. A test
 * writes stored progress, launches, and ends stages by calling FinishGame instead of playing them.
 * It then compares the stage manager's state, the caption, the settings store and the recorded
 * trace. The stored values have to be in place before launch, which is when the starting stage is
 * chosen from them. One test swaps the resource store as well, so that a damaged stage file is met
 * in the middle of play.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FlowFixture.h"
#include "flow/StageBonus.h"
#include "flow/StageData.h"
#include "platform/render/TextRenderer.h"
#include "screens/UIGameplay.h"

using namespace testsupport;
using Enums::UISTATE;

namespace {

class StageManagerTest : public FlowTest {
protected:
    std::string caption() { return ui()->uiGameplay->stageText->text; }
    // Wins the stage being played and waits for the next one to be in place.
    void winAndWaitForNextStage() {
        // Declares the win directly, so no egg has to be played home. The run that follows must
        // outlast the change of stage, or the checks after it would still see the stage just won.
        gm()->FinishGame(true);
        runSeconds(0.8);
    }
    std::vector<int> startedStages() const {
        std::vector<int> out;
        // A bonus start is recorded as 0, a number no ordinary stage has, so {4, 0, 5} reads as
        // stage 4, the bonus stage, then stage 5.
        for (const auto* l : linesOf("stage_start"))
            out.push_back(l->fields["bonus"] ? 0 : l->fields["stage"].get<int>());
        return out;
    }
};

// Progress keeps counting past the last stage and is folded onto 1 to 205: 206 gives 1, and 410,
// two full rounds, gives 205. Zero and negative values fold backwards, 0 to 205 and -1 to 204, so
// a bare remainder would not do.
TEST(StageNumberTest, StoredProgressWrapsOntoTheStages) {
    const std::pair<int, int> cases[] = {{1, 1},   {5, 5},     {204, 204}, {205, 205}, {206, 1},
                                         {210, 5}, {410, 205}, {0, 205},   {-1, 204}};
    for (const auto& [progress, stage] : cases) {
        EXPECT_EQ(StageManager::StageNumberOf(progress), stage) << "progress " << progress;
    }
}

TEST_F(StageManagerTest, FirstLaunchPlaysStageOne) {
    launch();
    EXPECT_EQ(sm()->ls, 1);
    // This index counts from 0, so stage 1 is at 0 and stage 205 at 204, as in the stage array.
    EXPECT_EQ(sm()->currentStage, 0);
    EXPECT_EQ(caption(), "STAGE 1");
    EXPECT_FALSE(store->hasKey("Stage")) << "reading the progress writes nothing";
    EXPECT_EQ(startedStages(), std::vector<int>{1});
}

// Progress so large that the next win would overflow was never written by the game: it
// starts the game on stage 1.
TEST_F(StageManagerTest, StoredProgressOutsideItsRangeIsTreatedAsAbsent) {
    store->setInt("Stage", INT_MAX);
    launch();
    EXPECT_EQ(sm()->ls, 1);
    EXPECT_EQ(caption(), "STAGE 1");
    winAndWaitForNextStage();
    // A stored 2 shows that the rejected value was really replaced by 1 and counted on from there,
    // not just hidden behind the caption.
    EXPECT_EQ(store->getInt("Stage"), 2);
}

TEST_F(StageManagerTest, LastStageLooksAheadAcrossTheWrap) {
    store->setInt("Stage", 205);
    launch();
    StageManager* s = sm();
    EXPECT_EQ(s->nextStageLoaded, 2) << "a look-ahead below 2 is raised on the first frame";
    EXPECT_EQ(caption(), "STAGE 205");
    ASSERT_TRUE(s->stage[204]);
    EXPECT_TRUE(s->stage[204]->activeSelf());
    ASSERT_TRUE(s->stage[0]) << "stage 1 follows stage 205";
    EXPECT_FALSE(s->stage[0]->activeSelf());
    ASSERT_TRUE(s->stage[1]) << "the look-ahead makes the copy two stages on";
    EXPECT_FALSE(s->stage[1]->activeSelf());
    EXPECT_EQ(s->stage[204]->parent(), rm()->stageParent.get());
}

TEST_F(StageManagerTest, WinningStageFourInsertsTheBonusStageAndItsWinPlaysStageFive) {
    store->setInt("Stage", 4);
    launch();
    // Values other than zero make a change visible: giantEggCount must still be 2 after both wins.
    gm()->loseStreak = 3;
    gm()->giantEggCount = 2;
    winAndWaitForNextStage();

    StageManager* s = sm();
    // The progress moves to 5 with the win of stage 4, before the bonus stage is played, which is
    // why the bonus win has nothing left to advance.
    EXPECT_EQ(store->getInt("Stage"), 5);
    EXPECT_TRUE(s->isBonusStage);
    EXPECT_EQ(caption(), "BONUS STAGE");
    ASSERT_TRUE(s->bonusStage);
    EXPECT_TRUE(s->bonusStage->activeSelf());
    EXPECT_TRUE(ui()->uiGameplay->timerText->object().activeSelf());
    EXPECT_FALSE(s->stage[3]->activeSelf()) << "the won stage is put away";
    EXPECT_EQ(s->bonusStageData->maxComboText[0]->text, "Max Combo\n0x");

    // Read after the first win, so that the comparison below covers the bonus win alone.
    const int blackOutCount = gm()->saveData->LatestBlackOut();
    const int stickyCount = gm()->saveData->LatestStickyWall();
    // Set again so that the zero expected below can only come from the bonus win, not from the win
    // of stage 4.
    gm()->loseStreak = 2;
    winAndWaitForNextStage();

    EXPECT_EQ(store->getInt("Stage"), 5) << "a won bonus stage does not advance the progress";
    EXPECT_EQ(gm()->saveData->LatestBlackOut(), blackOutCount);
    EXPECT_EQ(gm()->saveData->LatestStickyWall(), stickyCount);
    EXPECT_EQ(gm()->giantEggCount, 2);
    EXPECT_EQ(gm()->loseStreak, 0);
    EXPECT_FALSE(s->isBonusStage);
    EXPECT_FALSE(s->bonusStage->activeSelf());
    EXPECT_EQ(caption(), "STAGE 5");
    EXPECT_FALSE(ui()->uiGameplay->timerText->object().activeSelf());
    EXPECT_EQ(startedStages(), (std::vector<int>{4, 0, 5}));
}

// The bonus stage hangs on winning stage 4 in the running session; stored progress of 5 alone does
// not bring it up.
TEST_F(StageManagerTest, ResumingAtStageFiveFromTheMenuSkipsTheBonusStage) {
    store->setInt("Stage", 5);
    launch();
    EXPECT_FALSE(sm()->isBonusStage);
    EXPECT_EQ(caption(), "STAGE 5");
    EXPECT_EQ(startedStages(), std::vector<int>{5});
}

TEST_F(StageManagerTest, BonusStageWinsItselfWhenTheTimeIsUp) {
    store->setInt("Stage", 4);
    launch();
    winAndWaitForNextStage();
    ASSERT_TRUE(sm()->isBonusStage);
    // The win of stage 4 is already in the trace, so the wait needs this count to look for a
    // further one.
    const int wins = stateCount("WIN");
    ASSERT_TRUE(runUntil([&] { return stateCount("WIN") > wins; }, 40 * 30));
    double bonusStart = -1, won = -1;
    // Later matches overwrite earlier ones, so `won` ends up as the bonus stage's win and not
    // stage 4's. The two times should lie 34.5 s apart, give or take 0.05 s.
    for (const auto& l : trace) {
        if (l.kind == "stage_start" && l.fields["bonus"]) bonusStart = l.t;
        if (l.kind == "ui_state" && l.fields["state"] == "WIN") won = l.t;
    }
    // The bonus time of 30 s runs from the first frame after the start; 4.5 s later the win.
    EXPECT_NEAR(won - bonusStart, 30.0 + 4.5, 1.5 / 30.0);
    EXPECT_LT(sm()->bonusStageData->timer, 0.0f);
    EXPECT_EQ(store->getInt("Stage"), 5);
}

TEST_F(StageManagerTest, StartingAtTheLastIndexStopsTheLookAheadAndPlaysOn) {
    launch();
    // Drops what the launch logged, so the count below belongs to this StartStage call.
    logs.clear();
    sm()->StartStage(204);
    int warnings = 0;
    for (const auto& l : logs.lines()) {
        if (l.level == engine::Log::Level::Warning && l.text.find(" | Therefore break the loop") != std::string::npos)
            ++warnings;
    }
    // Exactly one warning means the look-ahead gave up at its first failure instead of warning
    // again for further stages.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(caption(), "STAGE 205");
    EXPECT_TRUE(sm()->stage[204]->activeSelf());
    EXPECT_TRUE(rm()->hand->activeSelf()) << "the hand is brought in after the failed look-ahead";
}

// The stage files are found at start-up and each is read when its stage is first
// copied: a broken one is reported then, with its place in the file, and play goes on.
TEST_F(StageManagerTest, ABrokenStageFileIsReportedWhenItsStageIsFirstCopied) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/sunnyside-flow-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so `pattern` must be a writable array
    // and is the path only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path copy = pattern;
    fs::copy(SUNNYSIDE_TEST_DATA "/flow", copy, fs::copy_options::recursive);
    const fs::path broken = copy / "Prefabs/Stage/Stage4.json";
    // The stray brace is the 16th character of the second line, the position the expected report
    // names. Changing this text means changing the report too.
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << "{\"name\": \"Stage4\",\n  \"children\": [}\n";
    // Assigning the new store destroys the old one, so the current pointer is cleared first and
    // set again only once the new store exists. All of this has to come before launch.
    engine::ResourceStore::setCurrent(nullptr);
    resources = std::make_unique<engine::ResourceStore>(engine, copy);
    engine::ResourceStore::setCurrent(resources.get());

    const std::string report = "Template Prefabs/Stage/Stage4 (" + broken.string() +
                               ") is broken at line 2, column 16: syntax error while parsing value - "
                               "unexpected '}'; expected '[', '{', or a literal";
    auto reports = [&] { return logs.count(report); };
    launch(); // stages 1 to 3 are copied
    EXPECT_EQ(reports(), 0);
    ASSERT_TRUE(sm()->rawStage[3]) << "found at start-up";
    EXPECT_FALSE(sm()->rawStage[3]->read());
    EXPECT_FALSE(sm()->rawStage[10]) << "the flow store has no stage 11";

    winAndWaitForNextStage(); // stage 2; the look-ahead reaches stage 4
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(logs.count("Stage 4 has no template to copy"), 1);
    // A failed copy leaves the slot empty, so code using this array has to allow for a null stage.
    EXPECT_FALSE(sm()->stage[3]);

    // The first win leads from stage 2 to stage 3, the second from stage 3 to the broken stage 4.
    winAndWaitForNextStage();
    winAndWaitForNextStage(); // stage 4 itself: nothing to show, and the game goes on
    EXPECT_EQ(caption(), "STAGE 4");
    EXPECT_EQ(reports(), 1) << "reported once";
    // The parse error is logged once, while the missing template is logged again at a later
    // attempt to copy the stage.
    EXPECT_GE(logs.count("Stage 4 has no template to copy"), 2);
    fs::remove_all(copy); // the store reads nothing more from it
}

} // namespace
