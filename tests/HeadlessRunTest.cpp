/*
 * Runs the built game as a separate process and judges it from outside, by exit code, printed
 * text, trace file and the settings database it leaves. Each run that needs files gets its own
 * temporary folder, so no settings carry over from one run to another. Input scripts hold one
 * timed action per line, and the trace holds one JSON object per line, which the tests read back
 * to see what the game did. Status 0 means the run went through, and status 2 that a flag or
 * script line was refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "ProcessRunner.h"

using namespace testsupport;

namespace {

// SUNNYSIDE_BINARY is a macro set by the build, so the tests start the binary of that same build.
const std::string kGame = SUNNYSIDE_BINARY;

TEST(HeadlessRunTest, ThreeSecondRunCreatesTheSettingsDatabaseAndAJsonLinesTrace) {
    TempFolder tmp;
    const std::string data = tmp.file("data"), trace = tmp.file("trace.jsonl");
    auto r = runProcess({kGame, "--headless", "--seconds", "3", "--data-dir", data, "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(data + "/settings.db"));
    auto lines = readTrace(trace);
    ASSERT_FALSE(lines.empty());
    // These three fields are common to the whole trace, whatever the kind of entry; the other
    // tests rely on kind to pick out entries.
    for (const auto& l : lines) {
        EXPECT_TRUE(l.contains("t") && l["t"].is_number());
        EXPECT_TRUE(l.contains("frame") && l["frame"].is_number_integer());
        EXPECT_TRUE(l.contains("kind") && l["kind"].is_string());
    }
}

// Seed, clock, frame count and input script are all fixed, and each run has a fresh data folder,
// so any difference left between the traces comes from the game itself.
TEST(HeadlessRunTest, SameInputsGiveTheSameTrace) {
    TempFolder tmp;
    writeFile(tmp.file("in.txt"), "0.1 down 0.5 0.2\n0.5 up\n1.0 app-pause\n1.2 app-resume\n");
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        const std::string trace = tmp.file("t" + std::to_string(i));
        auto r = runProcess({kGame, "--headless", "--frames", "60", "--seed", "7", "--data-dir",
                             tmp.file("d" + std::to_string(i)), "--input", tmp.file("in.txt"), "--trace", trace,
                             "--now", "2024-03-05 10:00"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        traces[i] = readFile(trace);
    }
    // The data folder is named in one log line; compare the rest.
    auto strip = [](std::string s) {
        // Rebuilds the text line by line without the one that names the folder, since the runs use
        // d0 and d1 there and would differ for that reason alone.
        std::string out;
        std::istringstream in(s);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("data folder") == std::string::npos) out += line + "\n";
        }
        return out;
    };
    EXPECT_EQ(strip(traces[0]), strip(traces[1]));
}

// A scripted tap presses the named control where it is drawn: the pause button in
// play, then the pause screen's menu button found by its path. A name that is not
// on the screen stops the run with the script line.
TEST(HeadlessRunTest, ATapPressesTheNamedControlOnTheScreen) {
    struct Case {
        const char* name;
        const char* script;
        int exitCode;
        std::vector<std::string> states; // after the first menu
        const char* messagePart;
    };
    // Times are seconds into the run. The down and up at 7.0 and 7.6 start play from the menu,
    // which is why INGAME is the first state expected after it. In the failing cases the number
    // after in.txt is the script line at fault, counted from 1.
    const Case cases[] = {
        {"pause, resume, pause and back to the menu",
         "7.0 down 0.5 0.3\n7.6 up\n9.0 tap Pause\n10.0 tap Resume\n11.0 tap Pause\n12.0 tap Pause/Menu\n",
         0,
         {"INGAME", "PAUSE", "INGAME", "PAUSE", "MENU"},
         nullptr},
        {"a control of a screen that is not up", "7.0 tap Resume\n", 2, {}, "in.txt:1: no shown, enabled control"},
        {"a path that leads nowhere",
         "7.0 down 0.5 0.3\n7.6 up\n9.0 tap InGame/Menu\n",
         2,
         {"INGAME"},
         "in.txt:3: no shown, enabled control named 'InGame/Menu'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        writeFile(tmp.file("in.txt"), c.script);
        const std::string trace = tmp.file("trace.jsonl");
        // 14 seconds leaves room after the last scripted tap at 12.0 for its screen change to
        // reach the trace.
        auto r = runProcess({kGame, "--headless", "--seconds", "14", "--data-dir", tmp.file("data"), "--input",
                             tmp.file("in.txt"), "--trace", trace});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.messagePart) {
            EXPECT_NE(r.err.find(c.messagePart), std::string::npos) << r.err;
        }
        std::vector<std::string> states;
        // Turns true at the first MENU entry. It is updated after the push below, so that first
        // MENU is left out while a later one, as at the end of the first case, is recorded.
        bool menu = false;
        for (const auto& l : readTrace(trace)) {
            if (l["kind"] != "ui_state") continue;
            if (menu) states.push_back(l["state"]);
            menu = menu || l["state"] == "MENU";
        }
        // A run that goes on to its end is paused as it leaves.
        if (c.exitCode == 0 && !states.empty() && states.back() == "PAUSE") states.pop_back();
        EXPECT_EQ(states, c.states);
    }
}

// One command line the game must refuse. An argument written as @in stands for the script's path,
// which is not known until the loop has made its temporary folder.
struct RefusedRun {
    const char* name;
    std::vector<std::string> args;
    const char* script; // written to in.txt when not null
    const char* messagePart;
};

TEST(HeadlessRunTest, BadFlagsAndScriptsStopTheRunWithStatusTwoAndAClearMessage) {
    const RefusedRun cases[] = {
        {"unknown flag", {"--headless", "--wobble"}, nullptr, "--wobble"},
        {"bad number", {"--headless", "--seconds", "soon"}, nullptr, "--seconds"},
        {"bad date", {"--headless", "--now", "2024-02-30 10:00"}, nullptr, "--now"},
        {"bad script line",
         {"--headless", "--seconds", "1", "--input", "@in"},
         "0.1 down 0.5 0.5\n0.2 jump\n",
         "in.txt:2:"},
        {"missing script", {"--headless", "--input", "/nonexistent/script.txt"}, nullptr, "/nonexistent/script.txt"},
    };
    // A fresh folder per case keeps the database check honest: a settings.db left by one case
    // cannot be mistaken for the next one's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        std::vector<std::string> args{kGame};
        for (const auto& a : c.args) args.push_back(a == "@in" ? tmp.file("in.txt") : a);
        // The data folder is named in the bad runs too, so that a database made by mistake would
        // land where the check below looks for it.
        args.push_back("--data-dir");
        args.push_back(tmp.file("data"));
        if (c.script) writeFile(tmp.file("in.txt"), c.script);
        auto r = runProcess(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.messagePart), std::string::npos) << r.err;
        // Refused before it started: no settings database was made.
        EXPECT_FALSE(std::filesystem::exists(tmp.file("data") + "/settings.db"));
    }
}

// A new flag has to be added to the list here by hand; the test notices a flag missing from the
// help text, not one missing from this list.
TEST(HeadlessRunTest, HelpListsEveryFlagAndWindowedRunWithoutDisplayNamesHeadless) {
    auto help = runProcess({kGame, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* flag : {"--headless", "--frame-dt", "--seconds", "--frames", "--data-dir", "--assets", "--input",
                             "--trace", "--seed", "--now", "--screenshot"}) {
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    }
    TempFolder tmp;
    // The display variables are passed empty so that a desktop session running the tests does not
    // lend the game a screen. The run must then fail with advice instead of opening a window.
    auto r = runProcess({kGame, "--data-dir", tmp.path()}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_NE(r.exitCode, 0);
    // Tests and tools are pointed at --headless, a player at a display.
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
    // The advice should not be buried among ordinary log lines.
    EXPECT_EQ(r.err.find("[info]"), std::string::npos) << r.err;
}

TEST(HeadlessRunTest, VersionPrintsTheProjectVersionAndTheCheckoutItCameFrom) {
    auto r = runProcess({kGame, "--version"});
    EXPECT_EQ(r.exitCode, 0);
    // The whole output must match, newline included, for example "sunnyside 1.2.3 (git abc1234)".
    // The git part is optional because a source tree without repository data has no commit to
    // name.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(sunnyside \d+\.\d+\.\d+( \(git [0-9a-z.-]+\))?\n)"))) << r.out;
    // Inside a checkout the git part becomes compulsory. The test is for existence rather than for
    // a folder, so it also holds where .git is a plain file, as in a linked worktree.
    if (std::filesystem::exists(std::string(SUNNYSIDE_SOURCE_DIR) + "/.git")) {
        EXPECT_NE(r.out.find("(git "), std::string::npos) << r.out;
    }
}

} // namespace
