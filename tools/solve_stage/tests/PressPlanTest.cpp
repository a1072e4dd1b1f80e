#include "../PressPlan.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using solver::PressPlan;

// A kept script of a ledge stage: the drop, then a pull back from the resting egg.
const char* const kDragScript = "# Stage 130: won with 2 press(es)\n"
                                "# seconds 14.0\n"
                                "0.7500 down 0.50 0.30\n"
                                "0.8833 up\n"
                                "4.2500 down 0.4936 0.3602\n"
                                "4.3500 move 0.4536 0.3284\n"
                                "4.4500 move 0.4136 0.2965\n"
                                "4.5500 move 0.3736 0.2646\n"
                                "4.7500 up\n";

PressPlan dragPlan() {
    const auto plan = PressPlan::fromScript(kDragScript);
    EXPECT_TRUE(plan.has_value());
    return plan.value_or(PressPlan());
}

double pullLength(const PressPlan& plan, std::size_t index) {
    double dx = 0, dy = 0;
    plan.pull(index, dx, dy);
    return std::hypot(dx, dy);
}

TEST(PressPlan, ReadsADragAndWritesItBackAsTheSameTouches) {
    const PressPlan plan = dragPlan();
    ASSERT_EQ(plan.presses().size(), 2u);
    EXPECT_FALSE(plan.presses()[0].drag());
    ASSERT_EQ(plan.firstDrag(), std::optional<std::size_t>(1));
    const solver::Press& drag = plan.presses()[1];
    EXPECT_DOUBLE_EQ(drag.x, 0.4936);
    EXPECT_DOUBLE_EQ(drag.y, 0.3602);
    ASSERT_EQ(drag.moves.size(), 3u);
    EXPECT_DOUBLE_EQ(drag.moves[2].t, 4.55);
    // The pull at the release, in world units: 1.2 left and 1.7 down.
    double dx = 0, dy = 0;
    plan.pull(1, dx, dy);
    EXPECT_NEAR(dx, -1.2, 1e-3);
    EXPECT_NEAR(dy, -1.7, 2e-3);

    const std::string script = plan.script();
    EXPECT_NE(script.find("0.7500 down 0.50 0.30\n0.8833 up\n"), std::string::npos) << script;
    EXPECT_NE(script.find("4.4500 move 0.4136 0.2965\n"), std::string::npos) << script;
    const auto again = PressPlan::fromScript(script);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->script(), script);
}

TEST(PressPlan, RefusesScriptsThatAreNotTouchesInOrder) {
    for (const char* script : {"0.5 key-down space\n0.6 key-up space\n", "0.5 up\n", "0.5 move 0.1 0.2\n",
                               "0.5 down 0.5 0.3\n0.6 move 0.4\n0.7 up\n", "0.5 down 0.5 0.3\n0.6 down 0.5 0.3\n",
                               "# nothing but comments\n"}) {
        EXPECT_FALSE(PressPlan::fromScript(script).has_value()) << script;
    }
}

TEST(PressPlan, TurnsAndStretchesAPullInWorldUnits) {
    const PressPlan plan = dragPlan();
    const double length = pullLength(plan, 1);
    // The screen is taller than wide in world units, so a turn done in
    // viewport units would change the pull's length.
    for (double degrees : {-90.0, -15.0, 3.0, 45.0, 180.0}) {
        EXPECT_NEAR(pullLength(plan.pulled(1, 1.0, degrees), 1), length, 1e-9) << degrees;
    }
    EXPECT_NEAR(pullLength(plan.pulled(1, 1.2, 0), 1), 1.2 * length, 1e-9);
    double dx = 0, dy = 0, tx = 0, ty = 0;
    plan.pull(1, dx, dy);
    plan.pulled(1, 1.0, 90).pull(1, tx, ty);
    EXPECT_NEAR(tx, -dy, 1e-9);
    EXPECT_NEAR(ty, dx, 1e-9);
    // Where the finger went down, and when, stays.
    const solver::Press turned = plan.pulled(1, 1.1, 10).presses()[1];
    EXPECT_DOUBLE_EQ(turned.x, plan.presses()[1].x);
    EXPECT_DOUBLE_EQ(turned.moves[1].t, plan.presses()[1].moves[1].t);
}

TEST(PressPlan, MovesADragsReleaseAndTouchDownOnTheirOwn) {
    const PressPlan plan = dragPlan();
    constexpr double kFrame = 1.0 / 30;

    // Let go earlier than the last move: the finger is where it had got to.
    const solver::Press early = plan.released(1, -7).presses()[1];
    EXPECT_NEAR(early.up, 4.75 - 7 * kFrame, 1e-9);
    EXPECT_EQ(early.moves.size(), 2u);
    EXPECT_LT(pullLength(plan.released(1, -7), 1), pullLength(plan, 1));
    // Later: the same pull, held longer.
    EXPECT_NEAR(pullLength(plan.released(1, 9), 1), pullLength(plan, 1), 1e-12);

    // A later touch-down still pulls as far and ends the pull when it did,
    // every move a frame after the touch-down at least.
    for (int frames : {-9, 3, 9}) {
        const PressPlan moved = plan.touchedDown(1, frames);
        const solver::Press& p = moved.presses()[1];
        EXPECT_NEAR(p.down, 4.25 + frames * kFrame, 1e-9) << frames;
        ASSERT_EQ(p.moves.size(), 3u) << frames;
        EXPECT_GT(p.moves.front().t, p.down) << frames;
        EXPECT_GE(p.moves.back().t, 4.55 - 1e-9) << frames;
        EXPECT_GT(p.up, p.moves.back().t) << frames;
        EXPECT_NEAR(pullLength(moved, 1), pullLength(plan, 1), 1e-12) << frames;
    }

    // Moving the whole drag takes its moves along.
    const solver::Press shifted = plan.shifted(1, 3).presses()[1];
    EXPECT_NEAR(shifted.moves[0].t, 4.35 + 3 * kFrame, 1e-9);
    EXPECT_NEAR(shifted.up, 4.75 + 3 * kFrame, 1e-9);
}

TEST(PressPlan, JoinsOverlappingTouchesIntoOneKeepingTheirMoves) {
    solver::Press flip{2.0, 2.5};
    solver::Press drag{2.4, 3.0};
    drag.moves = {{2.6, 0.4, 0.2}, {2.8, 0.3, 0.1}};
    const PressPlan plan({drag, flip});
    ASSERT_EQ(plan.presses().size(), 1u);
    EXPECT_DOUBLE_EQ(plan.presses()[0].down, 2.0);
    EXPECT_DOUBLE_EQ(plan.presses()[0].up, 3.0);
    EXPECT_EQ(plan.presses()[0].moves.size(), 2u);
}

} // namespace
