/*
 * Pins down the text format of input scripts: each script goes through InputScript::parseText or
 * parseFile, and the events that come back, or the single error string, are compared exactly.
 * Accepted scripts come first and show which spellings, blanks and names are allowed. The table of
 * faulty scripts then fixes the wording of the refusals, so rewording a message or adding an event
 * word means changing that table too. The last tests use a fixture that gives them a folder on
 * disk, because byte order marks, unreadable paths and the size limit matter only to parseFile.
 * Some of them rely on Linux device paths and error texts.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using engine::InputScript;
using engine::ScriptEvent;
using Kind = ScriptEvent::Kind;

TEST(InputScriptTest, ReadsEveryEventKind) {
    const std::string text = "# a tap, a drag and the back key\n"
                             "\n"
                             "0 down 0.5 0.25\n"
                             "  0.5\tmove 1 0\r\n"
                             "0.5 up\n"
                             "   # indented comment\n"
                             "1 key-down space\n"
                             "1.25 key-up back\n"
                             "2 app-pause\n"
                             "3e0 app-resume"; // no newline at the end
    auto result = InputScript::parseText(text, "script.txt");
    ASSERT_TRUE(result.ok()) << result.error;

    struct Expected {
        double time;
        Kind kind;
        float x, y;
        std::string key;
        int line;
    };
    // Fields an event does not use are expected at zero or empty, so nothing may leak over from
    // the line before. The script's key "back" is expected as "escape": the parser already folds
    // the two names into one. All the numbers are exact in binary, so plain equality works.
    const std::vector<Expected> expected = {
        {0.0, Kind::Down, 0.5f, 0.25f, "", 3},  {0.5, Kind::Move, 1.0f, 0.0f, "", 4},
        {0.5, Kind::Up, 0, 0, "", 5},           {1.0, Kind::KeyDown, 0, 0, "space", 7},
        {1.25, Kind::KeyUp, 0, 0, "escape", 8}, {2.0, Kind::AppPause, 0, 0, "", 9},
        {3.0, Kind::AppResume, 0, 0, "", 10},
    };
    // Has to be an ASSERT, since the loop below indexes the events by the expected count.
    ASSERT_EQ(result.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const ScriptEvent& e = result.events[i];
        EXPECT_EQ(e.time, expected[i].time);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.x, expected[i].x);
        EXPECT_EQ(e.y, expected[i].y);
        EXPECT_EQ(e.key, expected[i].key);
        EXPECT_EQ(e.line, expected[i].line);
    }
}

// The name may hold spaces and slashes, so it is not split into words. Only the blanks around it
// go: "1\ttap   More Games \r" gives "More Games", with the carriage return trimmed as well.
TEST(InputScriptTest, ATapNamesTheControlByTheRestOfTheLine) {
    struct Case {
        const char* line;
        const char* name;
    };
    const Case cases[] = {
        {"1 tap Play", "Play"},
        {"1 tap Pause/Menu", "Pause/Menu"},
        {"1\ttap   More Games \r", "More Games"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto result = InputScript::parseText(c.line, "script.txt");
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_EQ(result.events.size(), 1u);
        EXPECT_EQ(result.events[0].kind, Kind::Tap);
        EXPECT_EQ(result.events[0].name, c.name);
        EXPECT_EQ(result.events[0].line, 1);
    }
}

TEST(InputScriptTest, ReadsGamepadLinesAndTheNavigationKeys) {
    auto result =
        InputScript::parseText("0 pad-added\n0.1 pad-down a\n0.2 pad-up dpad-left\n0.3 pad-axis left-y -0.75\n"
                               "0.4 key-down enter\n0.5 key-up pause\n0.6 pad-removed\n",
                               "pad.txt");
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.events.size(), 7u);
    EXPECT_EQ(result.events[0].kind, Kind::PadAdded);
    EXPECT_EQ(result.events[1].kind, Kind::PadDown);
    EXPECT_EQ(result.events[1].padButton, engine::PadButton::A);
    EXPECT_EQ(result.events[2].kind, Kind::PadUp);
    EXPECT_EQ(result.events[2].padButton, engine::PadButton::DpadLeft);
    EXPECT_EQ(result.events[3].kind, Kind::PadAxis);
    EXPECT_EQ(result.events[3].padAxis, engine::PadAxis::LeftY);
    // The axis value travels in x, the same field that holds the horizontal position of a pointer
    // event.
    EXPECT_EQ(result.events[3].x, -0.75f);
    EXPECT_EQ(result.events[4].key, "enter");
    EXPECT_EQ(result.events[5].key, "pause");
    EXPECT_EQ(result.events[6].kind, Kind::PadRemoved);
}

// A script of only comments and blank lines is valid, so an empty event list alone does not mean
// failure; ok() is what tells the two apart.
TEST(InputScriptTest, EmptyScriptHasNoEvents) {
    auto result = InputScript::parseText("# nothing happens\n\n", "empty.txt");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(result.events.empty());
}

struct BadScript {
    // An owned string, because one case builds its ten-million-character line at run time.
    std::string text;
    std::string error;
};

TEST(InputScriptTest, FaultsNameFileLineAndReason) {
    // Numbers too small for a double, such as 1e-400, get a message of their own instead of
    // quietly becoming 0, while 1e400 counts as out of range. In the clipping case the quoted text
    // stops after 60 characters, the 5 of "1 up " and 55 of the z's, and the count given is that
    // of the whole line, 5 + 10000000.
    const std::vector<BadScript> cases = {
        {"0 down 0.5 0.5\n0.1 up\ndown 0.5", "script.txt:3: expected 'TIME down X Y', got 'down 0.5'"},
        {"1 down 0.5", "script.txt:1: expected 'TIME down X Y', got '1 down 0.5'"},
        {"1 move 0.5 0.5 0.5", "script.txt:1: expected 'TIME move X Y', got '1 move 0.5 0.5 0.5'"},
        {"1 up 0.5 0.5", "script.txt:1: expected 'TIME up', got '1 up 0.5 0.5'"},
        {"1 key-down", "script.txt:1: expected 'TIME key-down NAME', got '1 key-down'"},
        {"1 app-pause now", "script.txt:1: expected 'TIME app-pause', got '1 app-pause now'"},
        {"up", "script.txt:1: expected 'TIME up', got 'up'"},
        {"soon up", "script.txt:1: expected a time in seconds, got 'soon'"},
        {"1s up", "script.txt:1: expected a time in seconds, got '1s'"},
        {"nan up", "script.txt:1: expected a time in seconds, got 'nan'"},
        {"-0.5 up", "script.txt:1: time must not be negative, got '-0.5'"},
        {"0.5", "script.txt:1: expected an event after the time, got '0.5'"},
        {"1 tap", "script.txt:1: expected 'TIME tap NAME', got '1 tap'"},
        {"1 TAP Play", "script.txt:1: unknown event 'TAP' (expected down, move, up, key-down, key-up, app-pause, "
                       "app-resume, pad-down, pad-up, pad-axis, "
                       "pad-added, pad-removed or tap)"},
        {"1 DOWN 0.5 0.5", "script.txt:1: unknown event 'DOWN' (expected down, move, up, key-down, key-up, app-pause, "
                           "app-resume, pad-down, pad-up, pad-axis, "
                           "pad-added, pad-removed or tap)"},
        {"1 down 1.5 0.5", "script.txt:1: X must be a number from 0 to 1, got '1.5'"},
        {"1 down -0.1 0.5", "script.txt:1: X must be a number from 0 to 1, got '-0.1'"},
        {"1 move 0.5 y", "script.txt:1: Y must be a number from 0 to 1, got 'y'"},
        {"1 down 0,5 0.5", "script.txt:1: X must be a number from 0 to 1, got '0,5'"},
        {"1 key-down tab",
         "script.txt:1: unknown key 'tab' (expected space, escape, back, up, down, left, right, enter or pause)"},
        {"1 key-up Space",
         "script.txt:1: unknown key 'Space' (expected space, escape, back, up, down, left, right, enter or pause)"},
        {"1 pad-down z",
         "script.txt:1: unknown gamepad button 'z' (expected a, b, x, y, start, back, dpad-up, dpad-down, dpad-left, "
         "dpad-right, left-trigger or right-trigger)"},
        {"1 pad-up", "script.txt:1: expected 'TIME pad-up BUTTON', got '1 pad-up'"},
        {"1 pad-axis right-x 0.5", "script.txt:1: unknown gamepad axis 'right-x' (expected left-x or left-y)"},
        {"1 pad-axis left-x 1.5", "script.txt:1: VALUE must be a number from -1 to 1, got '1.5'"},
        {"1 pad-added now", "script.txt:1: expected 'TIME pad-added', got '1 pad-added now'"},
        {"# start\n0.5 up\n\n0.4 up", "script.txt:4: time 0.4 goes back before 0.5 on line 2"},
        {"3e9 up", "script.txt:1: time must be at most 1000000000 seconds, got '3e9'"},
        {"1e-400 up", "script.txt:1: time '1e-400' is too close to 0 to be read as a number; write 0"},
        {"1 down 1e-400 0.5", "script.txt:1: X '1e-400' is too close to 0 to be read as a number; write 0"},
        {"1 down 0.5 1e400", "script.txt:1: Y must be a number from 0 to 1, got '1e400'"},
        // Echoed words are clipped and escaped.
        {"1 k\x1b[2Jey-down",
         "script.txt:1: unknown event 'k\\x1b[2Jey-down' (expected down, move, up, key-down, "
         "key-up, app-pause, app-resume, pad-down, pad-up, pad-axis, pad-added, pad-removed or tap)"},
        {"1 up " + std::string(10'000'000, 'z'),
         "script.txt:1: expected 'TIME up', got '1 up " + std::string(55, 'z') + "' (10000005 characters, clipped)"},
        // A comment only counts at the start of a line.
        {"1 up # let go", "script.txt:1: expected 'TIME up', got '1 up # let go'"},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = InputScript::parseText(c.text, "script.txt");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, c.error);
        // Events read before the fault are dropped too: the first case has two good lines ahead of
        // the bad one, and still none may come back.
        EXPECT_TRUE(result.events.empty());
    }
}

// Gives each test a folder of its own, made before it and removed with everything in it
// afterwards.
class InputScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests apart when several run at once in
        // separate processes.
        dir_ =
            std::filesystem::temp_directory_path() / ("sunnyside-input-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::filesystem::path path = dir_ / name;
        // Binary mode writes the bytes just as given. The stream is a temporary, so it is flushed
        // and closed at the end of this statement, before the path is handed out for reading.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(InputScriptFileTest, ReadsAFile) {
    // The file starts with a UTF-8 byte order mark. Unless it is skipped, the first line no longer
    // starts with '#' and would be refused as an event.
    auto path = write("tap.txt", "\xEF\xBB\xBF# tap\n0.5 down 0.5 0.5\n0.6 up\n");
    auto result = InputScript::parseFile(path);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.events.size(), 2u);
    EXPECT_EQ(result.events[1].kind, Kind::Up);
    EXPECT_EQ(result.events[1].line, 3);
}

TEST_F(InputScriptFileTest, FaultsInAFileNameThePath) {
    auto path = write("bad.txt", "0.5 down 0.5 0.5\n0.6 jump\n");
    // parseFile puts the path where parseText puts the name it is given, so both report faults in
    // the same form.
    EXPECT_EQ(InputScript::parseFile(path).error, path.string() +
                                                      ":2: unknown event 'jump' (expected down, move, up, key-down, "
                                                      "key-up, app-pause, app-resume, pad-down, pad-up, pad-axis, "
                                                      "pad-added, pad-removed or tap)");
}

TEST_F(InputScriptFileTest, MissingFileOrFolderIsAFault) {
    auto missing = dir_ / "missing.txt";
    auto result = InputScript::parseFile(missing);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, missing.string() + ": cannot open: No such file or directory");

    // The folder exists, so this must be told apart from the missing path above and get its own
    // message.
    result = InputScript::parseFile(dir_);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, dir_.string() + ": is a folder, not a script file");
}

// Files that cannot be read, or that never end, are refused with the file named.
TEST_F(InputScriptFileTest, ReadErrorsAndEndlessOrOversizedFilesAreFaults) {
    // This opens, but reading from its start fails, as nothing is mapped at address 0. A reader
    // that took the failed read for the end of the file would return an empty, valid script.
    auto result = InputScript::parseFile("/proc/self/mem");
    EXPECT_EQ(result.error, "/proc/self/mem: cannot read: Input/output error");

    // The device never ends and has no useful size to ask for, so the limit has to hold on the
    // bytes actually read.
    result = InputScript::parseFile("/dev/zero");
    EXPECT_EQ(result.error, "/dev/zero: is larger than 32 MiB, too large for a script");

    // The text is all comments and would parse without a fault, so its size is the only reason to
    // refuse it. The inner block closes the stream, and so flushes it, before the file is read.
    auto big = dir_ / "big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string line = "# a comment line of filler text for the size\n";
        // Runs until the total has passed the limit, so the file ends up at most one line, 45
        // bytes, too large.
        for (std::uint64_t written = 0; written <= InputScript::kMaxFileBytes; written += line.size()) out << line;
    }
    EXPECT_EQ(InputScript::parseFile(big).error, big.string() + ": is larger than 32 MiB, too large for a script");
}
