// The game killed with SIGKILL at many points while it writes settings: the database
// always opens, passes SQLite's integrity check and holds at least the progress the
// game last reported as written (the trace's "setting" lines come after the commit).
// Between the stage runs, runs on the menu flip its sound and vibration switches as a
// player would; the stored switches must then hold the value last reported written, or
// the one a flip already made before the kill was about to report.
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
// The menu's switches, in viewport units (0..1, y up), and the settings each one writes.
struct MenuSwitch {
    double x, y;
    std::vector<std::string> keys;
};
const MenuSwitch kSwitches[] = {{0.154, 0.966, {"MuteSFX", "MuteBGM"}}, {0.919, 0.966, {"VibrateEnable"}}};
// Seconds between two flips on the menu (a few frames, so a flip's frame is plain).
constexpr double kFlipGap = 0.25;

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

// A menu run: `flips` taps on the switches (chosen at random) from `from` seconds on;
// the release of each, when a switch turns over, goes into `released`.
std::string menuScript(double from, int flips, std::mt19937& random, std::vector<std::pair<double, int>>& released) {
    std::ostringstream script;
    for (int i = 0; i < flips; ++i) {
        const int which = std::uniform_int_distribution<int>(0, 1)(random);
        const double t = from + i * kFlipGap;
        script << t << " down " << kSwitches[which].x << ' ' << kSwitches[which].y << '\n' << t + 0.05 << " up\n";
        released.emplace_back(t + 0.05, which);
    }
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

// What a run's trace says: the last value reported written for each key (with the
// game time of that report), and the game time of its last whole line.
struct Reported {
    std::map<std::string, std::pair<std::string, double>> last;
    double lastTime = 0;
};

Reported reported(const std::string& trace) {
    Reported out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue; // the line being written when the kill came
        out.lastTime = j.value("t", out.lastTime);
        if (j.value("kind", "") == "setting") out.last[j.value("key", "")] = {j.value("value", ""), out.lastTime};
    }
    return out;
}

struct Stored {
    std::string integrity;
    std::map<std::string, long long> values;
    std::map<std::string, std::string> shown; // as stored: kind, SQLite type and value, for the switches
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
    sqlite3_prepare_v2(db, "SELECT key, kind, typeof(value), value FROM settings", -1, &select, nullptr);
    while (select && sqlite3_step(select) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        out.values[key] = sqlite3_column_int64(select, 3);
        const unsigned char* value = sqlite3_column_text(select, 3);
        out.shown[key] = "kind " + std::to_string(sqlite3_column_int(select, 1)) + ", " +
                         reinterpret_cast<const char*>(sqlite3_column_text(select, 2)) + " " +
                         (value ? reinterpret_cast<const char*>(value) : "NULL");
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return out;
}

TEST(KillTest, SettingsSurviveSigkillAtAnyPointWithEveryReportedWriteKept) {
    TempFolder tmp;
    const std::string data = tmp.file("data"), db = data + "/settings.db";
    std::mt19937 random(16);

    // When the menu is up on a launch, and how many trace lines the game has written by then.
    double menuAt = 0;
    std::size_t menuLine = 0;
    {
        const std::string trace = tmp.file("probe.jsonl");
        ASSERT_EQ(runProcess({kGame, "--headless", "--seconds", "8", "--data-dir", tmp.file("probe"), "--trace", trace})
                      .exitCode,
                  0);
        for (const auto& line : readTrace(trace)) {
            ++menuLine;
            if (line.value("kind", "") == "ui_state" && line.value("state", "") == "MENU") {
                menuAt = line.value("t", 0.0);
                break;
            }
        }
        ASSERT_GT(menuAt, 0) << "the menu never came up";
    }

    std::map<std::string, long long> highest;          // the most each growing setting was reported as
    std::map<std::string, std::string> switchReported; // the switches as last reported written
    int kills = 0, stageRuns = 0, menuRuns = 0, flipsStored = 0;
    for (int run = 0; run < 24; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto before = readDatabase(db).values;
        const std::string trace = tmp.file("trace" + std::to_string(run) + ".jsonl");
        std::vector<std::string> args;
        std::vector<std::pair<double, int>> flips; // switch flips: release time, which switch
        std::size_t killAfter = SIZE_MAX;
        if (run % 3 == 1) {
            // On the menu, once the cover has gone: a flip writes three or four lines, so the
            // kill comes among them (every fourth such run flips to its end).
            const double from = menuAt + 1.0;
            const int count = 10;
            writeFile(tmp.file("in.txt"), menuScript(from, count, random, flips));
            if (menuRuns++ % 4 != 3)
                killAfter = std::uniform_int_distribution<std::size_t>(menuLine, menuLine + 4 * count)(random);
            std::ostringstream secs;
            secs << from + count * kFlipGap + 0.5;
            args = {kGame,        "--headless", "--seconds", secs.str(),         "--seed",  std::to_string(run),
                    "--data-dir", data,         "--input",   tmp.file("in.txt"), "--trace", trace};
        } else {
            const int stage = before.count("Stage") ? static_cast<int>(std::clamp(before.at("Stage"), 1LL, 24LL)) : 1;
            double seconds = 0;
            writeFile(tmp.file("in.txt"), scriptFor(stage, seconds));
            std::ostringstream secs;
            secs << seconds;
            // A run of that stage writes about 140 trace lines, the win's near line 100; the kill
            // comes after a random share of them, and every third run plays on to the end.
            if (stageRuns++ % 3 != 2) killAfter = std::uniform_int_distribution<std::size_t>(1, 140)(random);
            // The kept scripts are timed from a direct start on the stage reached.
            args = {kGame,        "--headless", "--stage", std::to_string(stage),
                    "--seconds",  secs.str(),   "--seed",  std::to_string(run),
                    "--data-dir", data,         "--input", tmp.file("in.txt"),
                    "--trace",    trace};
        }
        const pid_t pid = start(args);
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
        const Reported said = reported(trace);
        for (const auto& [key, value] : said.last) {
            for (const char* growing : kGrowing) {
                if (key == growing) highest[key] = std::max(highest[key], std::stoll(value.first));
            }
        }
        for (const auto& [key, value] : highest) {
            ASSERT_TRUE(stored.values.count(key)) << key << " was reported written and is gone";
            EXPECT_GE(stored.values.at(key), value) << key << " holds less than was reported written";
        }

        // The switches: an integer 0 or 1, the value last reported written; or the other
        // one, when a flip of that switch was released after that report and the trace
        // had reached its frame (its click came before the write) when the kill came; a
        // switch never reported written is not stored, but for such a flip.
        for (int which = 0; which < 2; ++which) {
            for (const std::string& key : kSwitches[which].keys) {
                SCOPED_TRACE(key);
                const double reportedAt = said.last.count(key) ? said.last.at(key).second : -1.0;
                if (said.last.count(key)) switchReported[key] = said.last.at(key).first;
                // Whether this run was killed after a flip of the switch was released past
                // its last report, so the flip may have reached the disk and not the trace.
                bool flipPending = false;
                for (const auto& [released, flipped] : flips) {
                    flipPending = flipPending || (flipped == which && released > reportedAt + 1e-9 &&
                                                  released <= said.lastTime + 1e-9);
                }
                flipPending = flipPending && !ended;
                if (!switchReported.count(key) && !stored.shown.count(key)) continue;
                ASSERT_TRUE(stored.shown.count(key)) << "reported written and gone";
                const std::string value = stored.shown.at(key);
                EXPECT_TRUE(value == "kind 0, integer 0" || value == "kind 0, integer 1") << "stored as " << value;
                if (switchReported.count(key) && value == "kind 0, integer " + switchReported[key]) continue;
                EXPECT_TRUE(flipPending) << "stored as " << value << ", last reported written as "
                                         << (switchReported.count(key) ? switchReported[key] : "nothing")
                                         << " and no flip came after that";
                // The flip reached the disk before its report: it is the newest value now.
                switchReported[key] = value.substr(value.size() - 1);
                ++flipsStored;
            }
        }
    }
    std::cout << kills << " of 24 runs killed; progress reached stage " << highest["Stage"] << ", reminder id "
              << highest["svc.notifications.next_id"] << "; switches stored " << switchReported["MuteSFX"] << "/"
              << switchReported["VibrateEnable"] << ", " << flipsStored
              << " flips found stored ahead of their report\n";
    EXPECT_GE(kills, 12) << "most runs should have been killed part way";
    EXPECT_GE(highest["Stage"], 3) << "the runs should have won stages between the kills";
    EXPECT_TRUE(switchReported.count("MuteSFX") && switchReported.count("VibrateEnable"))
        << "the menu runs should have flipped both switches";
}

} // namespace
