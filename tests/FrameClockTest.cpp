#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/app/FrameClock.h"

using engine::FrameClock;
using engine::Ticks;

namespace {

constexpr Ticks kFrame = engine::kTicksPerSecond / 30;
constexpr Ticks kMaxStep = engine::kTicksPerSecond / 4;

constexpr Ticks ms(double milliseconds) { return static_cast<Ticks>(milliseconds * 3'600'000); }

struct StepCase {
    const char* name;
    Ticks frame;
    std::vector<Ticks> measured;
    std::vector<Ticks> expected;
};

void PrintTo(const StepCase& row, std::ostream* out) { *out << row.name; }

class FrameClockStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FrameClockStepTest, GivesTheGameClockItsSteps) {
    const StepCase& row = GetParam();
    FrameClock clock(kMaxStep);
    std::vector<Ticks> given;
    for (Ticks m : row.measured) given.push_back(clock.step(m, row.frame));
    EXPECT_EQ(given, row.expected);
}

std::vector<Ticks> frames(int n, Ticks each) { return std::vector<Ticks>(n, each); }

std::vector<Ticks> withLast(std::vector<Ticks> steps, Ticks last) {
    steps.push_back(last);
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FrameClockStepTest,
    ::testing::Values(
        StepCase{"OnTimeFramesAreWholeFrames",
                 kFrame,
                 {kFrame - ms(0.7), kFrame + ms(0.9), kFrame - ms(0.2), kFrame + ms(8)},
                 {kFrame, kFrame, kFrame, kFrame}},
        StepCase{"ALateFrameTakesItsTime", kFrame, {kFrame + ms(9)}, {kFrame + ms(9)}},
        StepCase{"WhatAFrameWasGivenOverIsCarried", kFrame, {kFrame + ms(8), kFrame - ms(9)}, {kFrame, kFrame}},
        // Short by 0.4 ms every frame: twenty whole frames leave the game's clock 8 ms
        // ahead; the next frame brings it back to the real one.
        StepCase{"ShortFramesFallBackToTheRealClock", kFrame, frames(21, kFrame - ms(0.4)),
                 withLast(frames(20, kFrame), kFrame - ms(8.4))},
        StepCase{"AGameClockAheadWaits", kFrame, {kFrame - ms(8), ms(1), kFrame}, {kFrame, 0, kFrame}},
        StepCase{"AStallCountsAsAQuarterSecondAndIsNotCaughtUp", kFrame, {ms(2000), kFrame}, {kMaxStep, kFrame}},
        StepCase{"TheFirstFrameJustAfterTheStart", kFrame, {ms(0.1), kFrame}, {ms(0.1), kFrame}},
        StepCase{"NoFrameRateStepsAsMeasured", 0, {ms(5), ms(40), 0}, {ms(5), ms(40), 0}},
        StepCase{"ANegativeMeasureIsNoTime", kFrame, {-ms(3), ms(2)}, {0, ms(2)}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// A long run of frames paced to a schedule, as the windowed loop paces them: each
// comes up to 1 ms early or 3 ms late, and one in 97 comes 15 ms late. No step is
// negative, the game's clock never strays from the real one by more than a quarter
// of a frame, and every frame but the late ones and the one after each is a whole
// frame, so waits of whole frames end on the frames they end on headless.
TEST(FrameClockTest, KeepsToTheRealClockOverALongRun) {
    FrameClock clock(kMaxStep);
    std::uint32_t seed = 12345;
    Ticks real = 0, game = 0, lastAt = 0;
    int whole = 0, late = 0;
    for (int i = 1; i <= 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double off = static_cast<double>(seed >> 8) / (1u << 24) * 4.0 - 1.0;
        const bool lateFrame = i % 97 == 0;
        const Ticks at = i * kFrame + ms(lateFrame ? 15 : off);
        const Ticks step = clock.step(at - lastAt, kFrame);
        real += at - lastAt;
        lastAt = at;
        game += step;
        ASSERT_GE(step, 0) << "frame " << i;
        ASSERT_LE(real - game, kFrame / 4) << "frame " << i;
        ASSERT_GE(real - game, -kFrame / 4) << "frame " << i;
        whole += step == kFrame;
        late += lateFrame;
    }
    EXPECT_EQ(whole, 20000 - 2 * late);
}

} // namespace
