// Faults from outside the game (a full device, a broken resource store, odd files in the
// data folder) end a run with a clear message and a status that says so, or leave it
// running; none of them hangs or aborts it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/storage/SettingsStore.h"

using namespace testsupport;

namespace {

const std::string kGame = SUNNYSIDE_BINARY;

struct FailedRun {
    const char* name;
    std::vector<std::string> args; // "@tmp" stands for the test's temp folder
    const char* assetsMain;        // when set, --assets is a store holding only this Scenes/Main.json
    int status;
    std::vector<const char*> messageParts;
};

TEST(RunFaultsTest, FailedWritesAndABrokenMainSceneEndTheRunWithAFailingStatus) {
    const FailedRun cases[] = {
        {"trace on a full device", {"--seconds", "1", "--trace", "/dev/full"}, nullptr, 1, {"--trace", "/dev/full"}},
        {"screenshot on a full device",
         {"--screenshot", "/dev/full", "--at", "0.1"},
         nullptr,
         1,
         {"--screenshot", "cannot write /dev/full"}},
        {"missing main scene", {"--seconds", "1"}, "", 1, {"Scenes/Main", "missing"}},
        {"broken main scene", {"--seconds", "1"}, "{\"children\": [", 1, {"Scenes/Main", "broken"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        std::vector<std::string> args{kGame, "--headless", "--data-dir", tmp.file("data")};
        for (const auto& a : c.args) args.push_back(a);
        if (c.assetsMain) {
            std::filesystem::create_directories(tmp.file("assets/Scenes"));
            if (*c.assetsMain) writeFile(tmp.file("assets/Scenes/Main.json"), c.assetsMain);
            args.push_back("--assets");
            args.push_back(tmp.file("assets"));
        }
        auto r = runProcess(args);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        for (const char* part : c.messageParts) EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
    }
}

TEST(RunFaultsTest, ATraceThatWasWrittenIsASuccess) {
    TempFolder tmp;
    auto r = runProcess(
        {kGame, "--headless", "--seconds", "1", "--data-dir", tmp.file("data"), "--trace", tmp.file("trace.jsonl")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(readTrace(tmp.file("trace.jsonl")).empty());
}

// FIFOs where the game keeps its files would block an ordinary open for ever.
TEST(RunFaultsTest, FifosInTheDataFolderNeverBlockStartUp) {
    TempFolder tmp;
    const std::string data = tmp.file("data");
    std::filesystem::create_directories(data + "/analytics");
    for (const char* name : {"settings.db", "analytics/social.jsonl", "analytics/game_analytics.jsonl",
                             "analytics/app_services.jsonl", "analytics/attribution.jsonl"}) {
        ASSERT_EQ(mkfifo((data + "/" + name).c_str(), 0600), 0) << name;
    }
    auto r = runProcess({"/usr/bin/timeout", "60", kGame, "--headless", "--seconds", "2", "--data-dir", data});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_fifo(data + "/settings.db"));
}

// A stored reminder list with entries of the wrong kinds is read field by field: the bad
// entries go, with one warning, and the list is mended so later runs are quiet.
TEST(RunFaultsTest, BadlyTypedStoredRemindersAreDroppedAndTheListMended) {
    TempFolder tmp;
    const std::string data = tmp.file("data");
    {
        auto store = engine::SettingsStore::open(data + "/settings.db");
        store->setString(engine::LocalNotifications::kListKey, R"([
            {"id": "x", "title": "T1", "text": "a", "fire": "2026-03-11 10:00:00", "channel": "c", "displayed": false},
            {"id": 2, "title": 7, "text": "b", "fire": "2026-03-11 10:00:00", "channel": "c", "displayed": false},
            {"id": 3, "title": "T3", "text": "c", "fire": "2026-03-11 10:00:00", "channel": "c", "displayed": "no"},
            {"id": 4, "title": "Kept", "text": "d", "fire": "2026-03-11 10:00:00", "channel": "c", "displayed": false},
            {"id": 5, "title": "T5", "text": "e", "fire": 12, "channel": "c", "displayed": false}
        ])");
        store->setString(engine::LocalNotifications::kChannelsKey, R"({"c": {"name": 1, "importance": []}})");
    }
    auto due = [&] {
        return runProcess({kGame, "--due-notifications", "--data-dir", data, "--now", "2026-03-12 10:00"},
                          {"PATH=" + tmp.file("no-notifier")});
    };
    auto first = due();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "2026-03-11 10:00:00  Kept: d\n");
    EXPECT_NE(first.err.find("4 damaged entries dropped, 1 kept"), std::string::npos) << first.err;

    auto second = due();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err.find("damaged"), std::string::npos) << second.err;

    auto game = runProcess({kGame, "--headless", "--seconds", "1", "--data-dir", data});
    EXPECT_EQ(game.exitCode, 0) << game.err;
    EXPECT_EQ(game.err.find("failed"), std::string::npos) << game.err;
}

} // namespace
