/*
 * Checks how a window's placement survives between launches, first by loading hand-written
 * settings and then by running the game itself. The first test fills an in-memory store and
 * compares what `WindowPlacement::load` accepts. The second starts the program repeatedly on one
 * data folder and reads its settings database after each exit, so every launch there depends on
 * what the previous one saved.
 */
#include <gtest/gtest.h>

#include <string>

#include "ProcessRunner.h"
#include "platform/app/WindowPlacement.h"
#include "platform/storage/SettingsStore.h"

using engine::SettingsStore;
using engine::WindowPlacement;

namespace {

struct StoredCase {
    const char* name;
    int width, height, x, y, full;
    // Empty means the stored size must be refused. There is no expected height, because the test
    // only requires that height is present exactly when width is.
    std::optional<int> expectedWidth, expectedX;
    bool expectedFull;
};

TEST(WindowPlacementTest, StoredPlacementIsReadBackAndValuesThatCannotBeAWindowAreIgnored) {
    // Each row spoils at most one value. With 640 x 99999 the width alone would be fine, yet both
    // are dropped, while x = 100 is still read.
    const StoredCase cases[] = {
        {"as left", 640, 900, 100, 50, 1, 640, 100, true},
        {"off-screen positions are still positions", 640, 900, -300, 20, 0, 640, -300, false},
        {"too small", 10, 900, 100, 50, 0, std::nullopt, 100, false},
        {"too large", 640, 99999, 100, 50, 0, std::nullopt, 100, false},
        {"full screen is 1 or nothing", 640, 900, 100, 50, 7, 640, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = SettingsStore::openInMemory();
        store->setInt("WindowWidth", c.width);
        store->setInt("WindowHeight", c.height);
        store->setInt("WindowX", c.x);
        store->setInt("WindowY", c.y);
        store->setInt("WindowFullScreen", c.full);
        const WindowPlacement p = WindowPlacement::load(*store);
        EXPECT_EQ(p.width, c.expectedWidth);
        // Width and height stand or fall together, so a caller never gets half a size.
        EXPECT_EQ(p.width.has_value(), p.height.has_value());
        EXPECT_EQ(p.x, c.expectedX);
        EXPECT_EQ(p.fullScreen, c.expectedFull);
    }
    // A store with nothing in it, as on a first launch, must give no size, no position and no full
    // screen.
    auto empty = SettingsStore::openInMemory();
    const WindowPlacement none = WindowPlacement::load(*empty);
    EXPECT_FALSE(none.width || none.x || none.fullScreen);
}

// SDL's dummy video driver gives a real windowed run without a display.
TEST(WindowPlacementTest, TheWindowComesBackAtTheSizeItWasLeftAndTheCommandLineWins) {
    testsupport::TempFolder tmp;
    const std::vector<std::string> env{"SDL_VIDEODRIVER=dummy", "HOME=" + tmp.path()};
    const std::string data = tmp.file("data");
    // Runs the game to its end before opening the database, so the placement read is the one left
    // behind at exit.
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{SUNNYSIDE_BINARY, "--mute", "--offline", "--seconds", "0.3", "--data-dir", data};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = testsupport::runProcess(args, env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        auto store = SettingsStore::open(data + "/settings.db");
        return WindowPlacement::load(*store);
    };
    WindowPlacement p = run({"--size", "360x640"});
    EXPECT_EQ(p.width, 360);
    EXPECT_EQ(p.height, 640);
    EXPECT_FALSE(p.fullScreen);
    // With no size option, 360 can only come from what the previous run stored.
    p = run({});
    EXPECT_EQ(p.width, 360) << "a launch without --size keeps the remembered size";
    p = run({"--fullscreen"});
    EXPECT_TRUE(p.fullScreen);
    EXPECT_EQ(p.width, 360) << "the window's own size is kept while full screen";
    EXPECT_TRUE(run({}).fullScreen) << "full screen is remembered";
    // The run before left full screen stored, so this shows the option overriding a remembered
    // value rather than a default.
    EXPECT_FALSE(run({"--windowed"}).fullScreen);
}

} // namespace
