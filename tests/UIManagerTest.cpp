/*
 * Drives the launched game from one interface state to another, by direct UIState calls, the back
 * key and app pause notices, and checks which screens show, whether time runs and what gets
 * traced. Each test calls launch() before it asks for the managers. The table tests run all their
 * rows in that one launch, so a row first sets its own starting state and flags instead of relying
 * on what the row before it left.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "platform/sdk/Vibrator.h"

using namespace testsupport;
using Enums::UISTATE;

namespace {

class UIManagerTest : public FlowTest {};

// A reference to no object counts as hidden, so a caller can ask without a null check.
bool shown(const engine::Ref<engine::SceneObject>& screen) { return screen && screen->activeSelf(); }

TEST_F(UIManagerTest, EachStateShowsItsScreensAndOnlyThePauseStopsTime) {
    struct Case {
        UISTATE state;
        bool gameplay, menu, leave, paused, transition;
        float timeScale;
    };
    const Case cases[] = {
        {UISTATE::MENU, false, true, false, false, false, 1.0f},
        {UISTATE::INGAME, true, false, false, false, false, 1.0f},
        {UISTATE::WIN, false, false, false, false, true, 1.0f},
        {UISTATE::LEAVE, false, false, true, false, false, 1.0f},
        {UISTATE::PAUSE, true, false, false, true, false, 0.0f},
    };
    launch();
    UIManager* u = ui();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // From the pause screen first, so that each state has to undo the others.
        u->UIState(UISTATE::PAUSE);
        // For the PAUSE row this is the second PAUSE running, which must leave the same picture:
        // gameplay still shown along with the pause screen, and time at 0.
        u->UIState(c.state);
        EXPECT_EQ(shown(u->gameplay), c.gameplay);
        EXPECT_EQ(shown(u->mainMenu), c.menu);
        EXPECT_EQ(shown(u->leaveConfirm), c.leave);
        EXPECT_EQ(shown(u->paused), c.paused);
        EXPECT_EQ(shown(u->transition), c.transition);
        EXPECT_EQ(engine.time().timeScale(), c.timeScale);
        EXPECT_EQ(u->currState, c.state);
    }
}

TEST_F(UIManagerTest, BackKeyActsPerState) {
    struct Case {
        const char* name;
        UISTATE from;
        bool sessionEnded;
        bool hideOverlay; // the between-stages overlay has gone away on its own
        UISTATE to;
        bool pausedAfter;
        float timeScaleAfter;
        bool taps; // the 50 ms tap of the button the key stands for
    };
    const Case cases[] = {
        {"menu asks to leave", UISTATE::MENU, false, false, UISTATE::LEAVE, false, 1.0f, true},
        {"leave goes back to the menu", UISTATE::LEAVE, false, false, UISTATE::MENU, false, 1.0f, true},
        {"play pauses", UISTATE::INGAME, false, false, UISTATE::PAUSE, true, 0.0f, true},
        {"a finished stage does not pause", UISTATE::INGAME, true, false, UISTATE::INGAME, false, 1.0f, false},
        {"pause resumes", UISTATE::PAUSE, false, false, UISTATE::INGAME, false, 1.0f, true},
        {"ignored while the overlay is up", UISTATE::WIN, false, false, UISTATE::WIN, false, 1.0f, false},
        {"win without overlay goes to the menu", UISTATE::WIN, false, true, UISTATE::MENU, false, 1.0f, false},
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIManager* u = ui();
        GameManager* g = gm();
        g->isGameEnded = c.sessionEnded;
        // Set by hand to match the starting screen, as UIState(PAUSE) alone does not raise it;
        // without this the resume row would find nothing to clear.
        g->isGamePaused = c.from == UISTATE::PAUSE;
        u->UIState(c.from);
        // Must come after UIState, which shows the overlay again on WIN.
        if (c.hideOverlay) u->transition->setActive(false);
        // Trace lines pile up over the rows, so only the difference across the key press counts.
        const std::size_t vibrationsBefore = linesOf("vibrate").size();

        pressBack();

        EXPECT_EQ(u->currState, c.to);
        EXPECT_EQ(g->isGamePaused, c.pausedAfter);
        EXPECT_EQ(engine.time().timeScale(), c.timeScaleAfter);
        const std::size_t vibrations = linesOf("vibrate").size() - vibrationsBefore;
        EXPECT_EQ(vibrations, c.taps ? 1u : 0u);
        if (c.hideOverlay) {
            EXPECT_FALSE(g->isGameStarted) << "the back key on the win screen ends the session";
        }
        g->isGameEnded = false;
    }
}

TEST_F(UIManagerTest, AppPauseDuringPlayShowsThePauseScreenAndNothingElseDoes) {
    struct Case {
        UISTATE from;
        UISTATE to;
    };
    const Case cases[] = {
        {UISTATE::INGAME, UISTATE::PAUSE},
        {UISTATE::MENU, UISTATE::MENU},
        {UISTATE::LEAVE, UISTATE::LEAVE},
        {UISTATE::PAUSE, UISTATE::PAUSE},
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from));
        // Cleared for the PAUSE row too, which shows that a notice arriving on a screen already
        // paused leaves the flag alone: it is expected true only after INGAME.
        gm()->isGamePaused = false;
        ui()->UIState(c.from);
        engine.postAppPause(true);
        runFrames(1);
        EXPECT_EQ(ui()->currState, c.to);
        // The pause screen it brings up holds play as the pause button's does.
        EXPECT_EQ(gm()->isGamePaused, c.from == UISTATE::INGAME);
        engine.postAppPause(false);
        runFrames(2);
        EXPECT_EQ(ui()->currState, c.to) << "coming back keeps the screen as it was";
        EXPECT_EQ(engine.time().timeScale(), c.to == UISTATE::PAUSE ? 0.0f : 1.0f);
    }
}

TEST_F(UIManagerTest, EveryStateChangeIsTraced) {
    launch();
    // launch() may trace states of its own, so the new lines are counted from here.
    const std::size_t before = linesOf("ui_state").size();
    ui()->UIState(UISTATE::INGAME);
    ui()->UIState(UISTATE::INGAME);
    ui()->UIState(UISTATE::PAUSE);
    const auto lines = linesOf("ui_state");
    // Three calls give three lines, the repeated INGAME included. The check is fatal because the
    // reads below index past the old end.
    ASSERT_EQ(lines.size(), before + 3);
    EXPECT_EQ(lines[before]->fields["state"], "INGAME");
    EXPECT_EQ(lines[before + 1]->fields["state"], "INGAME");
    EXPECT_EQ(lines[before + 2]->fields["state"], "PAUSE");
}

} // namespace
