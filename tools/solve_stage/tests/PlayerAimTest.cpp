#include "../PlayerAim.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "../StageMeasure.h"

namespace {

using solver::AimView;
using solver::PlayerAim;

// How near the dots of a pull (dx, dy) come to the pan's mouth, worked out as
// the game places them (the launch away from the pull, under gravity) but
// finely, over 5 s of flight.
double dotsMissThePan(const AimView& v, double dx, double dy) {
    const double vx = -dx * v.powerX, vy = -dy * v.powerY;
    const double mouthX = v.panX, mouthY = v.panY + PlayerAim::kPanMouth;
    double nearest = 1e9;
    for (int i = 0; i < 5000; ++i) {
        const double t = 0.001 * i;
        const double x = v.eggX + vx * t, y = v.eggY + vy * t + 0.5 * v.gravity * t * t;
        nearest = std::min(nearest, std::hypot(x - mouthX, y - mouthY));
    }
    return nearest;
}

struct AimCase {
    const char* what;
    AimView view;
    bool reachable;
};

// Ledges as the stages have them: the pan below on either side, near and
// far, level with the egg, and one out of any pull's reach.
const AimCase kCases[] = {
    {"pan below on the left", {1.5, -1.0, -2.0, -7.0}, true}, {"pan below on the right", {-2.0, 0.5, 2.5, -7.4}, true},
    {"pan just below", {0.9, -5.5, 0.0, -7.4}, true},         {"pan level and across", {-3.0, -2.0, 3.0, -2.0}, true},
    {"pan far above", {0.0, -7.0, 4.0, 30.0}, false},
};

TEST(PlayerAim, PullsStayInTheFingersRangeAndTheirDotsLeadToThePan) {
    for (const AimCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const PlayerAim aim(c.view);
        std::mt19937 random(7);
        std::vector<double> misses;
        int toward = 0, longest = 0;
        const int draws = 200;
        for (int i = 0; i < draws; ++i) {
            double dx = 0, dy = 0;
            aim.pull(random, dx, dy);
            const double length = std::hypot(dx, dy);
            EXPECT_GE(length, PlayerAim::kShortestPull - 1e-9);
            EXPECT_LE(length, PlayerAim::kLongestPull + 1e-9);
            // The egg flies away from the pull, so the pull points away from the pan.
            if ((-dx) * (c.view.panX - c.view.eggX) > 0) ++toward;
            if (length > PlayerAim::kLongestPull - 3 * PlayerAim::kFingerWobble) ++longest;
            misses.push_back(dotsMissThePan(c.view, dx, dy));
        }
        EXPECT_GE(toward, draws * 80 / 100);
        std::sort(misses.begin(), misses.end());
        if (c.reachable) {
            // Most throws come down by the pan's mouth (aimed anywhere across
            // it), but a thumb's wobble spreads them: not every one gets there.
            EXPECT_LT(misses[draws / 2], 1.0);
            EXPECT_GT(misses[draws * 9 / 10], 0.2);
        } else {
            EXPECT_EQ(longest, draws);
        }
    }
}

TEST(PlayerAim, FindsTheLowAndTheHighArcThroughASpot) {
    const AimView view{0, 0, 3, -1};
    const PlayerAim aim(view);
    const std::vector<double> arcs = aim.aims(2.0, 3, -1);
    ASSERT_EQ(arcs.size(), 2u);
    const AimView spot{0, 0, 3, -1 - PlayerAim::kPanMouth};
    for (double a : arcs) EXPECT_LT(dotsMissThePan(spot, 2 * std::cos(a), 2 * std::sin(a)), 0.02);
    // The low arc's launch rises less than the high one's; both fly right.
    EXPECT_GT(std::sin(arcs[0]), std::sin(arcs[1]));
    EXPECT_LT(std::cos(arcs[0]), 0);
    // Too short a pull for the spot: no arc gets there.
    EXPECT_TRUE(aim.aims(0.6, 3, 5).empty());
}

TEST(PlayerAim, ThrowsOverAWallTheDotsWouldRunInto) {
    // The screen 10 x 18 units in cells of 0.2, the egg at its middle, a wall
    // from 1.4 to 1.6 across and 3 below to 1 above the egg, the pan beyond it.
    AimView view{0, 0, 3, -1};
    view.left = -5;
    view.bottom = -9;
    view.width = 10;
    view.height = 18;
    view.columns = 50;
    view.solid.assign(50 * 90, '0');
    for (int j = 30; j < 50; ++j)
        for (int i = 32; i < 33; ++i) view.solid[static_cast<std::size_t>(j * 50 + i)] = '1';
    const PlayerAim aim(view);
    const std::vector<double> arcs = aim.aims(2.0, 3, -1 + PlayerAim::kPanMouth);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_FALSE(aim.clear(2 * std::cos(arcs[0]), 2 * std::sin(arcs[0]), 3, -1 + PlayerAim::kPanMouth));
    EXPECT_TRUE(aim.clear(2 * std::cos(arcs[1]), 2 * std::sin(arcs[1]), 3, -1 + PlayerAim::kPanMouth));
    // Without the wall every arc is clear; off the screen none is.
    AimView open = view;
    open.solid.assign(50 * 90, '0');
    EXPECT_TRUE(PlayerAim(open).clear(2 * std::cos(arcs[0]), 2 * std::sin(arcs[0]), 3, -1 + PlayerAim::kPanMouth));
    EXPECT_FALSE(PlayerAim(open).clear(-3.5, 0, 30, -1));
    // The player's throws go over the wall far more often than those of a
    // player blind to it (the wobble still sends some into it).
    auto over = [&](const PlayerAim& who) {
        std::mt19937 random(3);
        int n = 0;
        for (int k = 0; k < 200; ++k) {
            double dx = 0, dy = 0;
            who.pull(random, dx, dy);
            const double vx = -dx * view.powerX, vy = -dy * view.powerY, t = 1.5 / vx;
            n += vx > 0 && vy * t + 0.5 * view.gravity * t * t > 1 ? 1 : 0;
        }
        return n;
    };
    const int seeing = over(aim), blind = over(PlayerAim(open));
    EXPECT_GE(seeing, 140);
    EXPECT_GE(seeing, blind + 40);
}

solver::LedgeRest restingEgg() {
    solver::LedgeRest rest;
    rest.ledge = true;
    rest.at = 3.2;
    rest.x = 0.55;
    rest.y = 0.45;
    rest.panX = 0.25;
    rest.panY = 0.08;
    return rest;
}

TEST(PlayerAim, RandomPlansOfALedgeStageAimTheirDragsTheSameOnEveryRun) {
    const solver::LedgeRest rest = restingEgg();
    const auto plans = solver::StageMeasure::randomPlans(130, 200, rest);
    const auto again = solver::StageMeasure::randomPlans(130, 200, rest);
    const auto plain = solver::StageMeasure::randomPlans(130, 100);
    ASSERT_EQ(plans.size(), 200u);
    int drags = 0, right = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        EXPECT_EQ(plans[i].script(), again[i].script());
        const auto d = plans[i].firstDrag();
        if (i % 2 == 0) {
            // The tap plans are those of a stage without a ledge.
            EXPECT_FALSE(d.has_value());
            EXPECT_EQ(plans[i].script(), plain[i / 2].script());
            continue;
        }
        ASSERT_TRUE(d.has_value());
        ++drags;
        const solver::Press& drag = plans[i].presses()[*d];
        EXPECT_GE(drag.down, rest.at);
        EXPECT_LE(drag.down, rest.at + 1.6);
        double dx = 0, dy = 0;
        plans[i].pull(*d, dx, dy);
        // On the screen, below the buttons' band, within the finger's range;
        // the egg sits left of the screen's middle and the pan below on the
        // left, so the finger pulls up and right.
        const auto& end = drag.moves.back();
        EXPECT_TRUE(end.x >= 0.02 && end.x <= 0.98 && end.y >= 0.02 && end.y <= 0.84) << plans[i].describe();
        EXPECT_GE(std::hypot(dx, dy), PlayerAim::kShortestPull - 1e-3);
        EXPECT_LE(std::hypot(dx, dy), PlayerAim::kLongestPull + 1e-3);
        right += dx > 0 ? 1 : 0;
    }
    EXPECT_EQ(drags, 100);
    EXPECT_GE(right, 95);
}

} // namespace
