#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include "EngineTestSupport.h"
#include "ProcessRunner.h"
#include "platform/core/Log.h"
#include "platform/sdk/LocalAppServices.h"
#include "platform/sdk/LocalAttribution.h"
#include "platform/sdk/LocalGameAnalytics.h"
#include "platform/sdk/LocalGameService.h"
#include "platform/sdk/LocalServices.h"
#include "platform/sdk/LocalSocialPlatform.h"
#include "platform/storage/SettingsStore.h"

using nlohmann::json;

namespace {

// Parsing throws on a line that is not whole JSON, so a torn or mixed-up line fails the test that
// reads it. An empty file gives an empty list.
std::vector<json> jsonLines(const std::string& path) {
    std::vector<json> lines;
    std::istringstream in(testsupport::readFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// The services as a run makes them, writing into a temporary data folder, with the
// run's "analytics" trace events collected.
class AnalyticsTest : public testsupport::EngineTest {
protected:
    testsupport::TempFolder tmp;
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    std::vector<json> trace;
    // The four-thread test logs from several threads at once, so the writer takes this lock before
    // it touches trace. The tests read trace without it, after the logging calls are over.
    std::mutex traceMutex;

    void SetUp() override {
        engine.setHeadless(true);
        engine.setTraceWriter([this](std::string_view kind, const json& f) {
            std::lock_guard lock(traceMutex);
            // Other kinds of trace event are dropped, so the size of trace is the number of
            // analytics calls.
            if (kind == "analytics") trace.push_back(f);
        });
    }
    // The path comes from LocalServices itself, so a service built alone in a test writes where
    // the full set of services would.
    std::string file(const std::string& service) {
        return engine::LocalServices::analyticsFile(tmp.path(), service).string();
    }
};

struct CallCase {
    const char* name;
    const char* service;
    std::function<void(engine::LocalServices&)> call;
    // All three keys must be present in every case: the test reads them through a const json,
    // whose operator[] does not add a missing key.
    json expected; // kind, name, parameters
};

class AnalyticsCallTest : public AnalyticsTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(AnalyticsCallTest, EachCallIsOneLineInItsServicesFileAndInTheTrace) {
    const CallCase& c = GetParam();
    {
        // The inner block ends the services before the file is read, so a line written while they
        // are destroyed would also count against the single one expected.
        engine::LocalServices services(engine, *store, {tmp.path(), {}, 1, false});
        c.call(services);
    }
    const auto lines = jsonLines(file(c.service));
    ASSERT_EQ(lines.size(), 1u);
    const json& line = lines[0];
    EXPECT_EQ(line["service"], c.service);
    // The values are compared as JSON: the order of keys does not matter, but the number 1 and the
    // text "1" differ.
    for (const char* key : {"kind", "name", "parameters"})
        EXPECT_EQ(line[key], c.expected[key]) << key << ": " << line.dump();
    // These three change from run to run, so only their presence is checked.
    EXPECT_TRUE(line.contains("at") && line.contains("t") && line.contains("frame"));
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0]["service"], c.service);
    EXPECT_EQ(trace[0]["name"], c.expected["name"]);
    EXPECT_EQ(trace[0]["parameters"], c.expected["parameters"]);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AnalyticsCallTest,
    ::testing::Values(
        CallCase{"ProgressionStart",
                 "game_analytics",
                 [](auto& s) {
                     // The text becomes the line's name and the enum value its status in lower
                     // case: Start with "1" gives name "1" and status "start".
                     s.services().gameAnalytics->progressionEvent(engine::GameAnalytics::Progression::Start, "1");
                 },
                 {{"kind", "progression"}, {"name", "1"}, {"parameters", {{"status", "start"}}}}},
        CallCase{"ProgressionComplete",
                 "game_analytics",
                 [](auto& s) {
                     s.services().gameAnalytics->progressionEvent(engine::GameAnalytics::Progression::Complete, "205");
                 },
                 {{"kind", "progression"}, {"name", "205"}, {"parameters", {{"status", "complete"}}}}},
        CallCase{"ProgressionFail",
                 "game_analytics",
                 [](auto& s) {
                     s.services().gameAnalytics->progressionEvent(engine::GameAnalytics::Progression::Fail, "3");
                 },
                 {{"kind", "progression"}, {"name", "3"}, {"parameters", {{"status", "fail"}}}}},
        CallCase{"DesignEvent",
                 "game_analytics",
                 [](auto& s) { s.services().gameAnalytics->designEvent("Click Watch Rewarded Ads Skip Level"); },
                 {{"kind", "design"}, {"name", "Click Watch Rewarded Ads Skip Level"}, {"parameters", json::object()}}},
        CallCase{"AppEventKeepsAnInteger",
                 "social",
                 [](auto& s) {
                     // The argument passed as nullopt leaves no key behind: the parameters hold
                     // stage alone, still an integer.
                     s.services().social->logAppEvent("CompleteStart", std::nullopt, {{"stage", 1}});
                 },
                 {{"kind", "app_event"}, {"name", "CompleteStart"}, {"parameters", {{"stage", 1}}}}},
        CallCase{"AppServicesEventKeepsAText",
                 "app_services",
                 [](auto& s) { s.services().appServices->logEvent("ShowInterstitial", "stage", "0"); },
                 {{"kind", "event"}, {"name", "ShowInterstitial"}, {"parameters", {{"stage", "0"}}}}},
        CallCase{"AttributionKey",
                 "attribution",
                 [](auto& s) { s.services().attribution->setDeveloperKey("devkey"); },
                 {{"kind", "set_developer_key"}, {"name", ""}, {"parameters", {{"key", "devkey"}}}}},
        CallCase{"AttributionStart",
                 "attribution",
                 [](auto& s) { s.services().attribution->initialize("devkey", "AppsFlyerObject"); },
                 {{"kind", "initialize"},
                  {"name", ""},
                  {"parameters", {{"key", "devkey"}, {"callback_object", "AppsFlyerObject"}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsTest, TheDependencyCheckAnswersAfterItsDelayOnAWorkerThread) {
    // Built directly and not through LocalServices, so the delay is the default one that the loop
    // below counts towards.
    engine::LocalAppServices services(engine, file("app_services"));
    // Both flags are atomic because the callback sets them on another thread while this one reads
    // them.
    std::atomic<bool> answered{false};
    std::atomic<bool> onMainThread{false};
    const auto mainThread = std::this_thread::get_id();
    services.checkDependencies([&](engine::AppServices::DependencyStatus status) {
        EXPECT_EQ(status, engine::AppServices::DependencyStatus::Available);
        // Stored before answered, so whoever sees answered as true also sees the right thread
        // result.
        onMainThread = std::this_thread::get_id() == mainThread;
        answered = true;
    });
    // As long as one more step of kFrame30 still ends before the delay, that frame must bring no
    // answer. The loop leaves off at the last frame before the delay is reached, and the single
    // frame after it must bring the answer.
    while (engine.time().realTicks() + testsupport::kFrame30 < engine::LocalAppServices::kDefaultCheckDelay) {
        runFrames(1);
        EXPECT_FALSE(answered);
    }
    runFrames(1);
    EXPECT_TRUE(answered); // headless: finished before the frame goes on
    EXPECT_FALSE(onMainThread);
    const auto lines = jsonLines(file("app_services"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "dependency_status");
    EXPECT_EQ(lines[0]["name"], "Available");
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenIsOneWarningAndTheTraceKeepsEveryCall) {
    // A path below a plain file cannot be opened whatever the user's permissions are, so the write
    // fails on every machine.
    testsupport::writeFile(tmp.file("blocker"), "a file where the folder should be");
    engine::LocalGameAnalytics analytics(&engine, tmp.file("blocker") + "/game_analytics.jsonl");
    // Capturing starts once the service exists, so the one line counted comes from the two calls
    // below: two failed writes, one warning, two trace events.
    engine::LogCapture log;
    analytics.designEvent("A");
    analytics.designEvent("B");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(AnalyticsTest, LinesFromSeveralThreadsNeverInterleave) {
    engine::LocalSocialPlatform social(engine, file("social"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&social, t] {
            // Each thread has its own event name and counts stage from 0 to 199, so 4 threads make
            // 4 x 200 = 800 lines.
            for (int i = 0; i < 200; ++i) social.logAppEvent("E" + std::to_string(t), std::nullopt, {{"stage", i}});
        });
    // All threads must be done before the file is read and before social, which they hold by
    // reference, goes away.
    for (auto& th : threads) th.join();
    EXPECT_EQ(jsonLines(file("social")).size(), 800u); // each line parses
}

// Sign-in and the achievement, kept in the settings.
class GameServiceTest : public testsupport::EngineTest {
protected:
    // Outlives the service objects made in a test, so what one of them stores is there for the
    // next.
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    void SetUp() override { engine.setHeadless(true); }

    // The optional tells a refusal from no answer at all: a missing answer fails the test here,
    // while a refusal is returned as false. The callback writes to a local variable, so it has to
    // come within these 30 frames.
    bool signIn(engine::LocalGameService& service) {
        std::optional<bool> result;
        service.authenticate([&](bool ok) { result = ok; });
        runFrames(30);
        EXPECT_TRUE(result.has_value());
        return result.value_or(false);
    }
    // Allows one frame for the answer. Unlike signIn, a missing answer counts as false here and is
    // not reported separately.
    bool report(engine::LocalGameService& service, double percent) {
        std::optional<bool> result;
        service.reportProgress("Achievement01", percent, [&](bool ok) { result = ok; });
        runFrames(1);
        return result.value_or(false);
    }
};

TEST_F(GameServiceTest, SigningInIsRefusedOfflineOrWhenTheSettingSaysSo) {
    struct Case {
        bool offline;
        int setting; // -1: not stored
        bool signedIn;
    };
    // Without a stored setting only being offline refuses the sign-in; online, a stored 0 refuses
    // it and a stored 1 allows it.
    for (const Case c : {Case{false, -1, true}, Case{true, -1, false}, Case{false, 0, false}, Case{false, 1, true}}) {
        // Clears the setting left by the case before, which would otherwise decide the case where
        // nothing is stored.
        store->deleteAll();
        if (c.setting >= 0) store->setInt(engine::LocalGameService::kSignInKey, c.setting);
        engine::LocalGameService service(engine, *store, c.offline, {"Achievement01"});
        EXPECT_EQ(signIn(service), c.signedIn) << c.offline << " " << c.setting;
        EXPECT_EQ(service.localUserAuthenticated(), c.signedIn);
        EXPECT_EQ(report(service, 100), c.signedIn); // no achievement work signed out
    }
}

TEST_F(GameServiceTest, ProgressIsKeptAcrossRunsAndNeverGoesDown) {
    {
        engine::LocalGameService service(engine, *store, false, {"Achievement01"});
        ASSERT_TRUE(signIn(service));
        std::vector<engine::GameService::Achievement> listed;
        // The list is copied, since the reference is only known to be good during the callback.
        service.loadAchievements([&](const auto& list) { listed = list; });
        runFrames(1);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].id, "Achievement01");
        EXPECT_FALSE(listed[0].completed);
        EXPECT_TRUE(report(service, 100));
    }
    // The first service is gone by now, so the 100 it reported can reach this one only through the
    // store.
    engine::LocalGameService again(engine, *store, false, {"Achievement01"});
    ASSERT_TRUE(signIn(again));
    // A lower report is still answered with true, but the stored value stays the larger one: 40
    // after 100 leaves 100, and the achievement stays completed.
    EXPECT_TRUE(report(again, 40));
    const auto stored = again.storedAchievements();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].percentCompleted, 100);
    EXPECT_TRUE(stored[0].completed);
}

} // namespace
