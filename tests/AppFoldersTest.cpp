/*
 * Checks where the program keeps its data, state and cache, first through AppFolders and then by
 * running the built program. The choice of folders is tested with a made-up environment passed in
 * as a lookup function, so the process's own variables play no part. Making the folders is tested
 * on a real temporary folder, including the access rights. The last test starts the program three
 * times on the same folders, and its later runs depend on the files the first one left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "ProcessRunner.h"
#include "platform/app/AppFolders.h"

using engine::AppFolders;
namespace fs = std::filesystem;

namespace {

// One environment and the folders it must lead to. A variable missing from env counts as unset,
// and expected lists data, state and cache in that order.
struct FolderCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::string dataDir;
    AppFolders expected;
};

TEST(AppFoldersTest, FoldersFollowTheXdgVariablesThenHomeAndDataDirTakesAll) {
    // Each variable falls back on its own: "rel/state" is not absolute, so state goes to
    // /h/.local/state, and the unset cache variable leads to /h/.cache. A data dir is used as it
    // stands, with no program subfolder added; data and state share it and the cache goes below
    // it.
    const FolderCase cases[] = {
        {"xdg variables",
         {{"XDG_DATA_HOME", "/x/data"}, {"XDG_STATE_HOME", "/x/state"}, {"XDG_CACHE_HOME", "/x/cache"}, {"HOME", "/h"}},
         "",
         {"/x/data/sunnyside", "/x/state/sunnyside", "/x/cache/sunnyside"}},
        {"home fallback",
         {{"HOME", "/h"}},
         "",
         {"/h/.local/share/sunnyside", "/h/.local/state/sunnyside", "/h/.cache/sunnyside"}},
        {"empty and relative values are ignored",
         {{"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", "rel/state"}, {"HOME", "/h"}},
         "",
         {"/h/.local/share/sunnyside", "/h/.local/state/sunnyside", "/h/.cache/sunnyside"}},
        {"data dir overrides all",
         {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}},
         "/tmp/t",
         {"/tmp/t", "/tmp/t", "/tmp/t/cache"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers like getenv, with null for an unset variable. The returned pointer belongs to
        // the case's map, which outlives the call.
        const AppFolders f = AppFolders::resolve(c.dataDir, [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(f.data, c.expected.data);
        EXPECT_EQ(f.state, c.expected.state);
        EXPECT_EQ(f.cache, c.expected.cache);
    }
}

TEST(AppFoldersTest, EnsureMakesEveryMissingFolderUserOnlyAndLeavesExistingOnes) {
    testsupport::TempFolder tmp;
    ::chmod(tmp.path().c_str(), 0755);
    // Three levels are missing here, so ensure has to make the parents as well as the last folder.
    const fs::path deep = fs::path(tmp.path()) / "a" / "b" / "sunnyside";
    std::string error;
    ASSERT_TRUE(AppFolders::ensure(deep, error)) << error;
    // Checks all three levels, since giving user-only rights to the last folder alone would leave
    // its parents open to others.
    for (const fs::path& p : {deep.parent_path().parent_path(), deep.parent_path(), deep}) {
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
    }
    // The folder that was already there keeps the 0755 set above.
    EXPECT_EQ(fs::status(tmp.path()).permissions() & fs::perms::all, static_cast<fs::perms>(0755));

    // A plain file stands where a parent folder is needed, so ensure must return false and name
    // the path in its error.
    testsupport::writeFile(tmp.file("plain"), "x");
    EXPECT_FALSE(AppFolders::ensure(fs::path(tmp.file("plain")) / "sunnyside", error));
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
}

// SDL's dummy video driver gives a real windowed run without a display.
TEST(AppFoldersTest, AWindowedRunIsQuietOnTheTerminalAndKeepsItsLogUnderStateHome) {
    testsupport::TempFolder tmp;
    // Points the home and all three folders into the temporary folder, so the run does not touch
    // the user's own files.
    const std::vector<std::string> env{"HOME=" + tmp.path(), "XDG_DATA_HOME=" + tmp.file("data"),
                                       "XDG_STATE_HOME=" + tmp.file("state"), "XDG_CACHE_HOME=" + tmp.file("cache"),
                                       "SDL_VIDEODRIVER=dummy"};
    // Long enough for the first stage to start, which writes the variant counters.
    auto r = testsupport::runProcess({SUNNYSIDE_BINARY, "--mute", "--offline", "--seconds", "6.5"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Neither the debug lines nor the game's own diagnostic warnings (the variant
    // counters' "trigger  -  count" lines) reach the terminal; the log keeps them.
    EXPECT_EQ(r.err.find("[info]"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("  -  "), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(tmp.file("data") + "/sunnyside/settings.db"));
    const std::string log = testsupport::readFile(tmp.file("state") + "/sunnyside/sunnyside.log");
    EXPECT_NE(log.find("[info] Sunnyside started"), std::string::npos) << log;
    EXPECT_NE(log.find("  -  0"), std::string::npos) << log;
    // Neither the base folders nor the program's subfolders existed before the run, so it made
    // both levels, user-only.
    for (const char* folder : {"data", "data/sunnyside", "state", "state/sunnyside"}) {
        EXPECT_EQ(fs::status(tmp.file(folder)).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
    // The log file is readable and writable by its owner alone, 0600.
    EXPECT_EQ(fs::status(tmp.file("state") + "/sunnyside/sunnyside.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // --verbose brings the log back to the terminal; the previous log is kept.
    r = testsupport::runProcess({SUNNYSIDE_BINARY, "--mute", "--offline", "--seconds", "1", "--verbose"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("[info] Sunnyside started"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(tmp.file("state") + "/sunnyside/sunnyside.log.1"));

    // A warning the player can act on still reaches a quiet terminal.
    testsupport::writeFile(tmp.file("data") + "/sunnyside/settings.db", "not a database");
    r = testsupport::runProcess({SUNNYSIDE_BINARY, "--mute", "--offline", "--seconds", "0.2"}, env);
    // Broken settings lead to a warning and not to a failed run.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("[warning] The settings file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("  -  "), std::string::npos) << r.err;
}

} // namespace
