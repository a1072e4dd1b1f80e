/*
 * Runs the whole application inside the test process, headless, with options parsed from text as
 * on a command line. A probe component placed in the scene writes what it is told into a journal,
 * and each case compares the pause and resume entries, in order, with those its way of ending
 * should give. The setup callback is also where the platform services are seen to be installed;
 * after the run they must be gone.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "ProcessRunner.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/sdk/PlatformServices.h"

namespace {

struct EndCase {
    const char* name;
    std::vector<std::string> args;
    const char* script; // --input lines, or null
    std::vector<std::string> pauses;
};

class RunEndTest : public ::testing::TestWithParam<EndCase> {};

// However a run ends, the game hears "app paused" before it goes, once.
TEST_P(RunEndTest, TheGameHearsTheAppPauseBeforeTheRunEnds) {
    const EndCase& c = GetParam();
    testsupport::TempFolder tmp;
    std::vector<std::string> args = {"--headless", "--data-dir", tmp.file("data")};
    // The case's own options follow the common ones, and each case sets its time limit this way.
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.script) {
        testsupport::writeFile(tmp.file("in.txt"), c.script);
        args.push_back("--input");
        args.push_back(tmp.file("in.txt"));
    }
    auto parsed = engine::LaunchOptions::parse(args);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // Declared outside the run because the probe keeps a pointer to it and writes to it until the
    // scene is gone.
    std::vector<std::string> journal;
    bool servicesInstalled = false;
    const int status = engine::Application::run(parsed.options, "sunnyside", [&](engine::Engine& e) {
        servicesInstalled = engine::PlatformServices::current().ads &&
                            engine::PlatformServices::current().notifications &&
                            engine::PlatformServices::current().http && engine::PlatformServices::current().urls;
        auto* probe = e.scene().createObject("probe")->addComponent<testsupport::Probe>(&journal, "p");
        probe->recordUpdates = false;
        probe->onUpdate = [&e] {
            // Reached only by the case with a limit of 5 seconds; the others run out of time at
            // 0.2 or 0.3 first.
            if (e.time().unscaledTime() >= 0.5) e.quit();
        };
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(servicesInstalled);
    std::vector<std::string> pauses;
    for (const auto& j : journal)
        if (j == "p:pause" || j == "p:resume") pauses.push_back(j);
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(engine::PlatformServices::current().ads, nullptr); // uninstalled with the run
}

// A run paused at 0.1 and still paused at its end gets no second pause. One resumed at 0.2 is
// paused again when time runs out at 0.3, which gives pause, resume, pause.
INSTANTIATE_TEST_SUITE_P(Ends, RunEndTest,
                         ::testing::Values(EndCase{"TimeUp", {"--seconds", "0.2"}, nullptr, {"p:pause"}},
                                           EndCase{"GameQuits", {"--seconds", "5"}, nullptr, {"p:pause"}},
                                           EndCase{
                                               "AlreadyPaused", {"--seconds", "0.3"}, "0.1 app-pause\n", {"p:pause"}},
                                           EndCase{"ResumedThenTimeUp",
                                                   {"--seconds", "0.3"},
                                                   "0.1 app-pause\n0.2 app-resume\n",
                                                   {"p:pause", "p:resume", "p:pause"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
