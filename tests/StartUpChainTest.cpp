/*
 * Checks the start-up from two sides. The first test runs the game binary headless and rebuilds
 * what happened from the events in its trace file, comparing their times on the run's own clock.
 * The fixture tests stay in the process: they put up the main scene or launch the game, step it
 * until a screen shows, and then look at the live UI and play field objects. The wait of 0.9
 * seconds before the menu is measured both ways, in the trace from the end of the loading chain
 * and in the process from the moment the cover shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FlowFixture.h"
#include "ProcessRunner.h"
#include "platform/render/Camera.h"

using namespace testsupport;

namespace {

// The game as shipped: its own scene and resource store, run headless.
TEST(StartUpChainRunTest, ManagersLoadInOrderAndTheMenuFollowsNineTenthsOfASecondLater) {
    TempFolder tmp;
    const std::string trace = tmp.file("trace.jsonl");
    // Eight seconds have to hold the whole chain and the wait after it; if the menu never came,
    // menuAt would stay at -1 and the comparison with chainEnd would fail.
    auto r = runProcess(
        {SUNNYSIDE_BINARY, "--headless", "--seconds", "8", "--data-dir", tmp.file("data"), "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<std::string> steps;
    // -1 means not seen yet. The tests for a negative value below keep the first music, stage
    // start and menu, so later repeats in the trace change nothing.
    double chainEnd = -1, menuAt = -1, musicAt = -1, stageAt = -1;
    int statesBeforeMenu = 0;
    for (const auto& l : readTrace(trace)) {
        const std::string kind = l["kind"];
        if (kind == "preload") {
            steps.push_back(l["manager"].get<std::string>() + " " + l["phase"].get<std::string>());
            if (l["manager"] == "ResourceManager" && l["phase"] == "end") chainEnd = l["t"];
        } else if (kind == "sound" && l["clip"] == "Audio/BGM/bgm" && musicAt < 0) {
            musicAt = l["t"];
        } else if (kind == "stage_start" && stageAt < 0) {
            stageAt = l["t"];
        } else if (kind == "ui_state" && menuAt < 0) {
            // States are looked at only until the first MENU, so the counter holds just those that
            // came before it.
            if (l["state"] == "MENU") {
                menuAt = l["t"];
            } else {
                ++statesBeforeMenu;
            }
        }
    }
    const std::vector<std::string> order = {"AudioManager begin",    "AudioManager end",   "GameManager begin",
                                            "GameManager end",       "StageManager begin", "StageManager end",
                                            "ResourceManager begin", "ResourceManager end"};
    EXPECT_EQ(steps, order);
    ASSERT_GE(chainEnd, 0);
    // Compared exactly: both events must carry the same clock value, so a delay of a single step
    // fails.
    EXPECT_EQ(musicAt, chainEnd) << "the music starts as the chain ends";
    EXPECT_NEAR(menuAt - chainEnd, 0.9, 1e-6);
    EXPECT_EQ(stageAt, menuAt) << "the menu shows over a stage started in the same step";
    EXPECT_EQ(statesBeforeMenu, 0);
    // The stage templates alone are 205 loads of one physics step each.
    EXPECT_GE(chainEnd, 205 * 0.02);
}

class StartUpChainTest : public FlowTest {};

TEST_F(StartUpChainTest, LoadingScreenStaysUntilTheMenuAndTheCoverGoesLater) {
    engine::Template* scene = resources->findTemplate("Scenes/Main");
    ASSERT_NE(scene, nullptr);
    scene->instantiate(nullptr, true);
    ASSERT_TRUE(runUntil([this] { return ui()->menuToGame && ui()->menuToGame->activeSelf(); }, 600));
    UIManager* u = ui();
    EXPECT_TRUE(u->loadingScreen->activeSelf());
    for (const auto* screen :
         {&u->mainMenu, &u->gameplay, &u->paused, &u->leaveConfirm, &u->transition, &u->blackOut}) {
        ASSERT_TRUE(*screen);
        EXPECT_FALSE((*screen)->activeSelf());
        EXPECT_EQ((*screen)->parent(), u->canvas.get());
    }
    const double coverShown = engine.time().time();
    ASSERT_TRUE(runUntil([this] { return stateCount("MENU") > 0; }, 60));
    // The clock is read after a step and not at the change itself, hence the tolerance of 0.05
    // seconds.
    EXPECT_NEAR(engine.time().time() - coverShown, 0.9, 1.5 / 30.0);
    EXPECT_FALSE(u->loadingScreen->activeSelf());
    EXPECT_TRUE(u->mainMenu->activeSelf());
    EXPECT_TRUE(u->menuToGame->activeSelf());
    EXPECT_TRUE(gm()->isGameStarted) << "the menu shows over a live stage";
    runSeconds(0.95);
    EXPECT_FALSE(u->menuToGame->activeSelf());
}

TEST_F(StartUpChainTest, ThePlayFieldIsBuiltAndTheCameraFitsTheFrameToTheScreenWidth) {
    launch();
    ResourceManager* r = rm();
    // A frame 10 units wide on a 1080 x 1920 screen.
    EXPECT_NEAR(r->mainCam->orthographicSize, 10.0f * 1920.0f / 1080.0f * 0.5f, 1e-4);
    // The same sum through the static helper: 10 * 1920 / 1080 is 17.778 units of height, and half
    // of that is 8.889.
    EXPECT_NEAR(ResourceManager::HalfHeightFor(10, 1080, 1920), 8.889f, 1e-3);
    ASSERT_TRUE(r->egg && r->pan && r->hand && r->rink && r->background && r->blackout);
    EXPECT_EQ(r->egg->parent(), r->playerParent.get());
    // The middle is taken by position, as the egg's third child, so reordering the egg's children
    // breaks this.
    EXPECT_EQ(r->eggMiddle.get(), r->egg->child(2));
    EXPECT_EQ(r->background->parent(), &r->mainCam->object());
    EXPECT_FALSE(r->blackout->activeSelf());
    EXPECT_EQ(r->eggQueue.size(), 1u);
    for (const auto& lane : r->handIndependent) {
        ASSERT_TRUE(lane);
        EXPECT_FALSE(lane->activeSelf());
    }
    ASSERT_TRUE(r->inGameProcess);
    EXPECT_EQ(r->inGameProcess->parent(), r->gameParent.get());
}

} // namespace
