// A won stage hands over to the next one on the between-stages overlay: the
// next stage starts 0.3 s after the win and play resumes 0.7 s after it, in the
// game itself, started directly on stage 1 and played headless from its kept
// winning script.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ProcessRunner.h"

using namespace testsupport;

namespace {

TEST(WinToNextStageTest, TheNextStageStartsAfterAThirdOfASecondAndPlayResumesAfterSevenTenths) {
    TempFolder tmp;
    const std::string data = tmp.file("data");
    std::filesystem::create_directories(data);
    const std::string trace = tmp.file("trace.jsonl");
    const std::string script = std::string(SUNNYSIDE_TEST_DATA) + "/stages/Stage1.input";
    auto r = runProcess({SUNNYSIDE_BINARY, "--headless", "--stage", "1", "--seconds", "8", "--data-dir", data,
                         "--input", script, "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::optional<double> win, nextStart, resumed;
    for (const auto& j : readTrace(trace)) {
        const std::string kind = j.value("kind", "");
        const double t = j.value("t", 0.0);
        if (kind == "ui_state" && j.value("state", "") == "WIN" && !win) win = t;
        if (win && kind == "stage_start" && j.value("stage", 0) == 2 && !nextStart) nextStart = t;
        if (win && kind == "ui_state" && j.value("state", "") == "INGAME" && !resumed) resumed = t;
    }
    ASSERT_TRUE(win) << "stage 1 was not won";
    ASSERT_TRUE(nextStart) << "stage 2 never started";
    ASSERT_TRUE(resumed) << "play never resumed";
    const double frame = 1.0 / 30.0;
    EXPECT_NEAR(*nextStart - *win, 0.3, frame);
    EXPECT_NEAR(*resumed - *win, 0.7, frame);
}

} // namespace
