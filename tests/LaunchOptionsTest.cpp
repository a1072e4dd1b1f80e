/*
 * Checks how LaunchOptions::parse turns an argument list into a status, an options object and an
 * error text, and which flags and file locations helpText prints. Two tables drive most of the
 * work: accepted rows carry a function that inspects the parsed options, and rejected rows carry
 * the exact message expected. The remaining tests cover the defaults, the precedence of help and
 * version over faults, the argc/argv form and the layout of the help text. The tests share no
 * state, so they can run in any order.
 */
#include "platform/app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using engine::LaunchOptions;
using Status = LaunchOptions::ParseResult::Status;

TEST(LaunchOptionsTest, NoArgumentsGiveDefaults) {
    auto result = LaunchOptions::parse({});
    ASSERT_TRUE(result.ok()) << result.error;
    const LaunchOptions& o = result.options;
    EXPECT_FALSE(o.headless);
    // The comparison has no tolerance, so the default must be the very double that 1.0 / 30.0
    // yields; a rounded 0.0333 would fail.
    EXPECT_EQ(o.frameDt, 1.0 / 30.0);
    // This tells an untouched default from a --frame-dt that was given, which the step value alone
    // cannot do.
    EXPECT_FALSE(o.frameDtGiven);
    // These fields must test false when their flag is absent. The table of good flags accepts 0
    // for seconds, frames and seed, so a given zero is a legitimate value.
    EXPECT_FALSE(o.seconds);
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.now);
    EXPECT_FALSE(o.width);
    EXPECT_TRUE(o.traceFile.empty());
}

// One accepted command line, without the program name. The check receives the options only after
// the parse has succeeded, and looks just at the fields its row is about.
struct GoodCase {
    std::vector<std::string> args;
    std::function<void(const LaunchOptions&)> check;
};

// Runs each row through parse and then through its own check. Both spellings are covered, with the
// value as the next argument ("--frames 0") or joined by an equals sign ("--frames=900"), and
// limits such as stage 1 and 205 are accepted.
TEST(LaunchOptionsTest, AcceptsGoodFlags) {
    const std::vector<GoodCase> cases = {
        {{"--headless", "--mute", "--offline", "--due-notifications", "--fullscreen"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.headless && o.mute && o.offline && o.dueNotifications && o.fullscreen);
             // --windowed cannot join this row, because parse rejects it together with
             // --fullscreen; it has a row of its own.
             EXPECT_FALSE(o.windowed);
         }},
        {{"--windowed"}, [](const LaunchOptions& o) { EXPECT_TRUE(o.windowed); }},
        {{"--frame-dt", "0.02"},
         [](const LaunchOptions& o) {
             // Exact equality again: the text "0.02" must parse to the same double the compiler
             // makes of the literal.
             EXPECT_EQ(o.frameDt, 0.02);
             EXPECT_TRUE(o.frameDtGiven);
         }},
        {{"--frame-dt=1e-3"}, [](const LaunchOptions& o) { EXPECT_EQ(o.frameDt, 0.001); }},
        {{"--seconds", "0"}, [](const LaunchOptions& o) { EXPECT_EQ(o.seconds, 0.0); }},
        {{"--seconds=12.5"}, [](const LaunchOptions& o) { EXPECT_EQ(o.seconds, 12.5); }},
        {{"--frames", "0"}, [](const LaunchOptions& o) { EXPECT_EQ(o.frames, 0u); }},
        {{"--frames=900"}, [](const LaunchOptions& o) { EXPECT_EQ(o.frames, 900u); }},
        {{"--seed", "18446744073709551615"},
         [](const LaunchOptions& o) { EXPECT_EQ(o.seed, 18446744073709551615ull); }},
        {{"--seed=0"}, [](const LaunchOptions& o) { EXPECT_EQ(o.seed, 0u); }},
        {{"--stage", "1"}, [](const LaunchOptions& o) { EXPECT_EQ(o.stage, 1); }},
        {{"--stage=205"}, [](const LaunchOptions& o) { EXPECT_EQ(o.stage, 205); }},
        {{"--size", "540x960"},
         [](const LaunchOptions& o) {
             // Width comes before the x and height after it; two different numbers make a swap
             // show up.
             EXPECT_EQ(o.width, 540);
             EXPECT_EQ(o.height, 960);
         }},
        {{"--now", "2024-02-29 23:59"},
         [](const LaunchOptions& o) {
             // The extra parentheses keep the preprocessor from splitting the braced list at its
             // commas into more macro arguments. The date is a leap day at the last minute that
             // the hour and minute ranges allow.
             EXPECT_EQ(o.now, (LaunchOptions::LocalTime{2024, 2, 29, 23, 59}));
         }},
        {{"--now=2000-02-29 00:00"},
         [](const LaunchOptions& o) {
             // 2000 is divisible by 400 and so has a 29 February, while 1900, divisible by 100
             // only, is refused in the table of bad flags.
             EXPECT_EQ(o.now, (LaunchOptions::LocalTime{2000, 2, 29, 0, 0}));
         }},
        {{"--now", "2023-12-31 00:00"},
         [](const LaunchOptions& o) {
             EXPECT_EQ(o.now, (LaunchOptions::LocalTime{2023, 12, 31, 0, 0}));
         }},
        {{"--screenshot", "shot.png", "--at", "2.5"},
         [](const LaunchOptions& o) {
             // The two flags are given together because either one alone is an error.
             EXPECT_EQ(o.screenshotFile, "shot.png");
             EXPECT_EQ(o.screenshotAt, 2.5);
         }},
        {{"--data-dir", "d", "--assets=a", "--input", "in.txt", "--trace=out.jsonl"},
         [](const LaunchOptions& o) {
             EXPECT_EQ(o.dataDir, "d");
             EXPECT_EQ(o.assetsDir, "a");
             EXPECT_EQ(o.inputFile, "in.txt");
             EXPECT_EQ(o.traceFile, "out.jsonl");
         }},
        // Everything after the first '=' is the value.
        {{"--cp-url=http://localhost:8080/cp?a=b", "--ads", "fill-none"},
         [](const LaunchOptions& o) {
             EXPECT_EQ(o.cpUrl, "http://localhost:8080/cp?a=b");
             EXPECT_EQ(o.ads, "fill-none");
         }},
        // A value that starts with a single dash is still a value.
        {{"--input", "-"}, [](const LaunchOptions& o) { EXPECT_EQ(o.inputFile, "-"); }},
        // The last of a repeated flag wins.
        {{"--seed", "1", "--seed", "2"}, [](const LaunchOptions& o) { EXPECT_EQ(o.seed, 2u); }},
    };
    for (const GoodCase& c : cases) {
        // All rows run inside one test, so the joined arguments are attached as a trace; a
        // failure, even one inside the row's check, then shows which command line caused it.
        std::ostringstream name;
        for (const auto& a : c.args) name << a << ' ';
        SCOPED_TRACE(name.str());
        auto result = LaunchOptions::parse(c.args);
        // A failed parse ends the whole test here, so no check reads options from a rejected
        // command line, and later rows do not run.
        ASSERT_TRUE(result.ok()) << result.error;
        c.check(result.options);
    }
}

// One rejected command line and the complete message it must produce, compared word for word, so a
// change of wording in the parser has to be repeated here.
struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

// Rows probe both sides of each limit: seed 18446744073709551616 is one past the largest accepted
// value, and stages 0 and 206 enclose 1 to 205. A value can pass one rule and fail the next:
// "--frame-dt 1e9" is a positive number, so it gets the message about the 3600 second maximum. A
// word starting with two dashes is not taken as a value, so "--trace --headless" reports a missing
// one, whereas "-3" after --frames is taken and then refused.
TEST(LaunchOptionsTest, RejectsBadFlagsWithOneLineNamingTheFlag) {
    const std::vector<BadCase> cases = {
        {{"--frame-dt", "abc"}, "--frame-dt: expected a positive number of seconds, got 'abc'"},
        {{"--frame-dt", "0"}, "--frame-dt: expected a positive number of seconds, got '0'"},
        {{"--frame-dt=-0.1"}, "--frame-dt: expected a positive number of seconds, got '-0.1'"},
        {{"--frame-dt", "0.5s"}, "--frame-dt: expected a positive number of seconds, got '0.5s'"},
        {{"--frame-dt", " 0.5"}, "--frame-dt: expected a positive number of seconds, got ' 0.5'"},
        {{"--frame-dt", "inf"}, "--frame-dt: expected a positive number of seconds, got 'inf'"},
        {{"--frame-dt", "nan"}, "--frame-dt: expected a positive number of seconds, got 'nan'"},
        {{"--frame-dt", "1e999"}, "--frame-dt: expected a positive number of seconds, got '1e999'"},
        {{"--frame-dt", "0,5"}, "--frame-dt: expected a positive number of seconds, got '0,5'"},
        {{"--seconds", "-1"}, "--seconds: expected a number of seconds from 0 to 1000000000, got '-1'"},
        // Times the game clock cannot reach.
        {{"--seconds", "3e9"}, "--seconds: expected a number of seconds from 0 to 1000000000, got '3e9'"},
        {{"--screenshot", "s.png", "--at", "1e300"},
         "--at: expected a number of seconds from 0 to 1000000000, got '1e300'"},
        {{"--frame-dt", "1e9"}, "--frame-dt: a frame step can be at most 3600 seconds, got '1e9'"},
        {{"--size", "46341x46341"}, "--size: width and height can be at most 8192 pixels, got '46341x46341'"},
        {{"--size", "540x8193"}, "--size: width and height can be at most 8192 pixels, got '540x8193'"},
        {{"--frames", "1.5"}, "--frames: expected a non-negative whole number of frames, got '1.5'"},
        {{"--frames", "-3"}, "--frames: expected a non-negative whole number of frames, got '-3'"},
        {{"--frames", "+3"}, "--frames: expected a non-negative whole number of frames, got '+3'"},
        {{"--seed", "18446744073709551616"},
         "--seed: expected a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
        {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'"},
        {{"--seed", "0x10"}, "--seed: expected a whole number from 0 to 18446744073709551615, got '0x10'"},
        {{"--stage", "0"}, "--stage: expected a stage number from 1 to 205, got '0'"},
        {{"--stage", "206"}, "--stage: expected a stage number from 1 to 205, got '206'"},
        {{"--stage", "12a"}, "--stage: expected a stage number from 1 to 205, got '12a'"},
        {{"--size", "540"}, "--size: expected WIDTHxHEIGHT in pixels, both positive (e.g. 540x960), got '540'"},
        {{"--size", "0x960"}, "--size: expected WIDTHxHEIGHT in pixels, both positive (e.g. 540x960), got '0x960'"},
        {{"--size", "540x"}, "--size: expected WIDTHxHEIGHT in pixels, both positive (e.g. 540x960), got '540x'"},
        {{"--size", "540x960x2"},
         "--size: expected WIDTHxHEIGHT in pixels, both positive (e.g. 540x960), got '540x960x2'"},
        {{"--size", "-5x960"}, "--size: expected WIDTHxHEIGHT in pixels, both positive (e.g. 540x960), got '-5x960'"},
        {{"--now", "2024-1-1 10:00"}, "--now: expected a date and time as \"YYYY-MM-DD HH:MM\", got '2024-1-1 10:00'"},
        {{"--now", "2024-01-01T10:00"},
         "--now: expected a date and time as \"YYYY-MM-DD HH:MM\", got '2024-01-01T10:00'"},
        {{"--now", "2024-01-01"}, "--now: expected a date and time as \"YYYY-MM-DD HH:MM\", got '2024-01-01'"},
        {{"--now", "2024-13-01 10:00"}, "--now: month must be 01-12, got '2024-13-01 10:00'"},
        {{"--now", "2024-00-01 10:00"}, "--now: month must be 01-12, got '2024-00-01 10:00'"},
        {{"--now", "2023-02-29 10:00"}, "--now: day 29 does not exist in that month, got '2023-02-29 10:00'"},
        {{"--now", "1900-02-29 10:00"}, "--now: day 29 does not exist in that month, got '1900-02-29 10:00'"},
        {{"--now", "2024-04-31 10:00"}, "--now: day 31 does not exist in that month, got '2024-04-31 10:00'"},
        {{"--now", "2024-04-00 10:00"}, "--now: day 0 does not exist in that month, got '2024-04-00 10:00'"},
        {{"--now", "2024-01-01 24:00"}, "--now: hour must be 00-23, got '2024-01-01 24:00'"},
        {{"--now", "2024-01-01 10:60"}, "--now: minute must be 00-59, got '2024-01-01 10:60'"},
        {{"--now", "0000-01-01 10:00"}, "--now: year must be 0001 or later, got '0000-01-01 10:00'"},
        {{"--bogus"}, "unknown flag '--bogus' (see --help)"},
        {{"--bogus=1"}, "unknown flag '--bogus' (see --help)"},
        {{"-x"}, "unexpected argument '-x' (flags start with --)"},
        {{"stray"}, "unexpected argument 'stray' (flags start with --)"},
        {{"--trace"}, "--trace: missing value FILE"},
        {{"--trace", "--headless"}, "--trace: missing value FILE"},
        {{"--trace="}, "--trace: expected a file name, got ''"},
        {{"--ads="}, "--ads: expected a mode, got ''"},
        {{"--headless=yes"}, "--headless: takes no value, got 'yes'"},
        {{"--screenshot", "a.png"}, "--screenshot: needs --at S, the time of the frame to write"},
        {{"--at", "1"}, "--at: only valid together with --screenshot FILE"},
        {{"--screenshot", "a.png", "--at", "-1"}, "--at: expected a number of seconds from 0 to 1000000000, got '-1'"},
        {{"--seconds", "1", "--frames", "2"}, "--seconds and --frames: give one or the other, not both"},
        {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed: give one or the other, not both"},
        // The first fault is the one reported.
        {{"--frames", "x", "--seed", "y"}, "--frames: expected a non-negative whole number of frames, got 'x'"},
    };
    for (const BadCase& c : cases) {
        std::ostringstream name;
        for (const auto& a : c.args) name << a << ' ';
        SCOPED_TRACE(name.str());
        auto result = LaunchOptions::parse(c.args);
        // These are non-fatal expectations, so one bad row reports all its mismatches and the
        // remaining rows still run.
        EXPECT_EQ(result.status, Status::Error);
        EXPECT_EQ(result.error, c.error);
        // This also guards the table: an expected text containing a line break could match the
        // parser's message above, but would fail here.
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

// A help request decides the result wherever it stands, even after an unknown flag or a bad value
// such as "--frames x".
TEST(LaunchOptionsTest, HelpAnywhereWinsOverFaults) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--headless", "--help"}, {"--bogus", "--help"}, {"--frames", "x", "--help"}}) {
        // The first argument is enough to identify a row, since no two rows begin with the same
        // one.
        SCOPED_TRACE(args.front());
        EXPECT_EQ(LaunchOptions::parse(args).status, Status::Help);
    }
    // With a value attached it no longer counts as a request for help and is reported as an
    // ordinary fault.
    EXPECT_EQ(LaunchOptions::parse({"--help=1"}).error, "--help: takes no value, got '1'");
}

// Fixes the precedence as help, then version, then faults. It does not depend on position:
// "--version --help" still gives Help although --version comes first.
TEST(LaunchOptionsTest, VersionWinsOverFaultsButNotOverHelp) {
    EXPECT_EQ(LaunchOptions::parse({"--version"}).status, Status::Version);
    EXPECT_EQ(LaunchOptions::parse({"--bogus", "--version"}).status, Status::Version);
    EXPECT_EQ(LaunchOptions::parse({"--version", "--help"}).status, Status::Help);
    EXPECT_EQ(LaunchOptions::parse({"--version=2"}).error, "--version: takes no value, got '2'");
}

// The variable names must appear in the text unexpanded, so the result does not depend on the
// environment the test runs in.
TEST(LaunchOptionsTest, HelpTextSaysWhereTheFilesLive) {
    const std::string help = LaunchOptions::helpText();
    EXPECT_NE(help.find("$XDG_STATE_HOME/sunnyside/sunnyside.log"), std::string::npos);
    EXPECT_NE(help.find("$XDG_DATA_HOME/sunnyside/settings.db"), std::string::npos);
    EXPECT_NE(help.find("$XDG_CACHE_HOME/sunnyside/"), std::string::npos);
}

TEST(LaunchOptionsTest, ArgvSkipsTheProgramName) {
    const char* argv[] = {"sunnyside", "--headless", "--frames", "3", nullptr};
    // The count of 4 includes the program name but not the closing nullptr. If the name were
    // parsed too, it would be refused as an argument that does not start with dashes, and ok()
    // would be false.
    auto result = LaunchOptions::parse(4, argv);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(result.options.headless);
    EXPECT_EQ(result.options.frames, 3u);
}

// Compares the flag column of the help text with the full list, in order. A flag that is added,
// removed, renamed or moved in the help text needs the same change here.
TEST(LaunchOptionsTest, HelpTextHasOneLinePerFlag) {
    const std::string help = LaunchOptions::helpText();
    const std::vector<std::string> flags = {"--headless",
                                            "--frame-dt S",
                                            "--seconds S",
                                            "--frames N",
                                            "--data-dir DIR",
                                            "--assets DIR",
                                            "--input FILE",
                                            "--trace FILE",
                                            "--screenshot FILE",
                                            "--at S",
                                            "--size WxH",
                                            "--seed N",
                                            "--stage N",
                                            "--now \"YYYY-MM-DD HH:MM\"",
                                            "--ads MODE",
                                            "--cp-url URL",
                                            "--fullscreen",
                                            "--windowed",
                                            "--mute",
                                            "--offline",
                                            "--due-notifications",
                                            "--dump-template PATH",
                                            "--verbose",
                                            "--version",
                                            "--help"};
    std::istringstream lines(help);
    std::string line;
    // The usage line is read and dropped so that it is not taken for a flag.
    std::getline(lines, line); // usage
    std::vector<std::string> seen;
    // Reading stops at the first blank line, so the flags must follow the usage line directly, and
    // text after the blank line is ignored.
    while (std::getline(lines, line) && !line.empty()) {
        size_t start = line.find_first_not_of(' ');
        // Two spaces mark the end of the flag column, because entries such as "--frame-dt S"
        // contain single ones. For "  --frame-dt S   text", start is 2 and end is 14, which cuts
        // out the 12 characters of the flag and its value name.
        size_t end = line.find("  ", start);
        // If a line has no double space, end is npos and the length stays huge, so substr takes
        // the rest of the line. A description wrapped onto a second line would be added as an
        // entry of its own and break the comparison.
        seen.push_back(line.substr(start, end - start));
    }
    EXPECT_EQ(seen, flags);
}
