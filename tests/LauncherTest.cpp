#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "launcher/GameLibrary.h"
#include "platform/app/LaunchOptions.h"
#include "platform/video/VideoModule.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;
using testsupport::TempFolder;

// What sits beside a copy of the launcher in a folder of its own.
enum class Beside { Nothing, NotALibrary, LibraryWithoutEntry };

struct LoneLauncherCase {
    const char* name;
    Beside beside;
    std::vector<std::string> args;
    int exitCode;
    const char* outPart; // on stdout ("" for none expected)
    const char* errPart; // on stderr ("" for none expected)
};

class LoneLauncher : public ::testing::TestWithParam<LoneLauncherCase> {};

// The launcher answers what needs no game by itself, and a run it cannot start says
// which file is missing or broken, with the exit status of a start that failed.
TEST_P(LoneLauncher, AnswersWithoutTheGameOrNamesTheLibraryItLacks) {
    const LoneLauncherCase& c = GetParam();
    TempFolder tmp;
    const fs::path bin = fs::path(tmp.path()) / "bin";
    fs::create_directories(bin);
    const fs::path launcher = bin / "sunnyside";
    fs::copy_file(SUNNYSIDE_BINARY, launcher);
    const fs::path library = bin / launcher::GameLibrary::kFileName;
    if (c.beside == Beside::NotALibrary) testsupport::writeFile(library.string(), "not a shared library\n");
    if (c.beside == Beside::LibraryWithoutEntry) {
        fs::copy_file(fs::path(SUNNYSIDE_GAME_LIBRARY).parent_path() / engine::VideoModule::kFileName, library);
    }
    std::vector<std::string> args{launcher.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--data-dir", tmp.file("data")});

    const auto r = runProcess(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (*c.outPart) {
        EXPECT_NE(r.out.find(c.outPart), std::string::npos) << r.out;
    }
    if (*c.errPart) {
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
    if (c.beside != Beside::Nothing && c.exitCode == 1) {
        EXPECT_NE(r.err.find(library.string()), std::string::npos) << r.err;
    }
    // Nothing of the game ran: it made no data folder.
    EXPECT_FALSE(fs::exists(tmp.file("data")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoneLauncher,
    ::testing::Values(
        LoneLauncherCase{"Help", Beside::Nothing, {"--help"}, 0, "usage: sunnyside [flags]", ""},
        LoneLauncherCase{"Version", Beside::Nothing, {"--version"}, 0, "sunnyside ", ""},
        LoneLauncherCase{"BadFlag",
                         Beside::Nothing,
                         {"--headless", "--bogus"},
                         2,
                         "",
                         "sunnyside: unknown flag '--bogus' (see --help)"},
        LoneLauncherCase{"BadValue", Beside::Nothing, {"--frames", "-3"}, 2, "", "sunnyside: --frames"},
        LoneLauncherCase{"NoLibrary",
                         Beside::Nothing,
                         {"--headless", "--seconds", "1"},
                         1,
                         "",
                         "sunnyside: the game library libsunnyside_game.so is not installed (looked for "},
        LoneLauncherCase{"NotALibrary",
                         Beside::NotALibrary,
                         {"--headless", "--seconds", "1"},
                         1,
                         "",
                         "sunnyside: cannot load the game library "},
        LoneLauncherCase{"NoEntry",
                         Beside::LibraryWithoutEntry,
                         {"--headless", "--seconds", "1"},
                         1,
                         "",
                         "has no function sunnyside_game_main"},
        LoneLauncherCase{"HelpBesideABrokenLibrary", Beside::NotALibrary, {"--help"}, 0, "usage: sunnyside", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LauncherTest, HelpIsTheGamesOwnHelpText) {
    const auto r = runProcess({SUNNYSIDE_BINARY, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, engine::LaunchOptions::helpText());
}

TEST(LauncherTest, LooksBesideItselfThenInTheInstalledLibraryFolder) {
    const auto places = launcher::GameLibrary::places("/opt/game/bin/sunnyside");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], "/opt/game/bin/libsunnyside_game.so");
    EXPECT_EQ(places[1].parent_path().parent_path().parent_path(), "/opt/game/lib");
    EXPECT_EQ(places[1].filename(), "libsunnyside_game.so");
}

// The launcher starts with the C and C++ runtimes only; SDL, Box2D, SQLite and the
// libraries they bring come with the game library, for a run of the game.
TEST(LauncherTest, TheLauncherLinksNoneOfTheGamesLibraries) {
    const auto launcher = runProcess({"/usr/bin/ldd", SUNNYSIDE_BINARY});
    ASSERT_EQ(launcher.exitCode, 0) << launcher.err;
    const auto game = runProcess({"/usr/bin/ldd", SUNNYSIDE_GAME_LIBRARY});
    ASSERT_EQ(game.exitCode, 0) << game.err;
    for (const char* library : {"libbox2d", "libsqlite3"}) {
        EXPECT_EQ(launcher.out.find(library), std::string::npos) << library;
        EXPECT_NE(game.out.find(library), std::string::npos) << library;
    }
    EXPECT_EQ(launcher.out.find("libSDL2"), std::string::npos);
}

} // namespace
