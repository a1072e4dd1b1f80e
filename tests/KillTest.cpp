// The game killed with SIGKILL at many points while it writes settings: the database
// always opens, passes SQLite's integrity check and holds at least the progress the
// game last reported as written (the trace's "setting" lines come after the commit).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessRunner.h"

namespace {

using namespace testsupport;

const std::string kGame = SUNNYSIDE_BINARY;
// Settings that only ever grow while the game runs.
const char* const kGrowing[] = {"Stage", "svc.notifications.next_id"};

std::size_t lineCount(const std::string& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// The stage's solved input, with the game sent to the background and back a few times
// after the win so that reminders are written too.
std::string scriptFor(int stage, double& seconds) {
    const std::string text =
        readFile(std::string(SUNNYSIDE_TEST_DATA) + "/stages/Stage" + std::to_string(stage) + ".input");
    seconds = 20;
    if (auto at = text.find("# seconds "); at != std::string::npos) seconds = std::stod(text.substr(at + 10));
    std::ostringstream script;
    script << text;
    for (int i = 0; i < 3; ++i) {
        script << seconds + 0.5 + i << " app-pause\n" << seconds + 0.75 + i << " app-resume\n";
    }
    seconds += 4;
    return script.str();
}

pid_t start(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The last value the trace reports written for each key.
std::map<std::string, std::string> lastWritten(const std::string& trace) {
    std::map<std::string, std::string> last;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue; // the line being written when the kill came
        if (j.value("kind", "") == "setting") last[j.value("key", "")] = j.value("value", "");
    }
    return last;
}

struct Stored {
    std::string integrity;
    std::map<std::string, long long> values;
};

Stored readDatabase(const std::string& file) {
    Stored out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        out.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (check && sqlite3_step(check) == SQLITE_ROW)
        out.integrity = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &select, nullptr);
    while (select && sqlite3_step(select) == SQLITE_ROW) {
        out.values[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] = sqlite3_column_int64(select, 1);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return out;
}

TEST(KillTest, SettingsSurviveSigkillAtAnyPointWithEveryReportedWriteKept) {
    TempFolder tmp;
    const std::string data = tmp.file("data"), db = data + "/settings.db";
    std::mt19937 random(16);
    std::map<std::string, long long> highest; // the most each growing setting was reported as
    int kills = 0;
    for (int run = 0; run < 16; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto before = readDatabase(db).values;
        const int stage = before.count("Stage") ? static_cast<int>(std::clamp(before.at("Stage"), 1LL, 24LL)) : 1;
        double seconds = 0;
        writeFile(tmp.file("in.txt"), scriptFor(stage, seconds));
        const std::string trace = tmp.file("trace" + std::to_string(run) + ".jsonl");
        std::ostringstream secs;
        secs << seconds;
        // A run of that stage writes about 140 trace lines, the win's near line 100; the kill
        // comes after a random share of them, and every third run plays on to the end.
        const std::size_t killAfter =
            run % 3 == 2 ? SIZE_MAX : std::uniform_int_distribution<std::size_t>(1, 140)(random);
        // The kept scripts are timed from a direct start on the stage reached.
        const pid_t pid =
            start({kGame, "--headless", "--stage", std::to_string(stage), "--seconds", secs.str(), "--seed",
                   std::to_string(run), "--data-dir", data, "--input", tmp.file("in.txt"), "--trace", trace});
        ASSERT_GT(pid, 0);
        int status = 0;
        bool ended = false;
        while (!ended && lineCount(trace) < killAfter) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            kills += WIFSIGNALED(status) ? 1 : 0;
        }

        const Stored stored = readDatabase(db);
        ASSERT_EQ(stored.integrity, "ok");
        for (const auto& [key, value] : lastWritten(trace)) {
            for (const char* growing : kGrowing) {
                if (key == growing) highest[key] = std::max(highest[key], std::stoll(value));
            }
        }
        for (const auto& [key, value] : highest) {
            ASSERT_TRUE(stored.values.count(key)) << key << " was reported written and is gone";
            EXPECT_GE(stored.values.at(key), value) << key << " holds less than was reported written";
        }
    }
    std::cout << kills << " of 16 runs killed; progress reached stage " << highest["Stage"] << ", reminder id "
              << highest["svc.notifications.next_id"] << "\n";
    EXPECT_GE(kills, 8) << "most runs should have been killed part way";
    EXPECT_GE(highest["Stage"], 3) << "the runs should have won stages between the kills";
}

} // namespace
