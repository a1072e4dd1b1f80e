/*
 * Plays real, cached and unusable videos through the ffmpeg player and checks its pictures,
 * states, log lines and cache files. A local HTTP server hands out the bytes, while the tests run
 * engine frames until the player shows a picture or fails. The tests that need a real video make
 * one with the ffmpeg program and are skipped without it. The last test looks at the built game
 * library and plays nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "EngineTestSupport.h"
#include "LocalHttpServer.h"
#include "ProcessRunner.h"
#include "ServiceTestSupport.h"
#include "platform/core/Log.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/video/FfmpegVideoPlayer.h"
#include "platform/video/VideoCache.h"
#include "platform/video/VideoTexture.h"

using engine::FfmpegVideoPlayer;
using engine::VideoPlayer;
using testsupport::blueVideo;
using testsupport::LocalHttpServer;

namespace {

// Whether this process has the codec libraries mapped.
bool codecsLoaded() { return testsupport::readFile("/proc/self/maps").find("libavcodec") != std::string::npos; }

class VideoTest : public testsupport::EngineTest {
protected:
    void SetUp() override { engine.setHeadless(true); }

    // Frames go on (virtual clock) while the worker opens and decodes; the wall clock
    // only bounds a broken player.
    template <class Done>
    void runUntil(Done done) {
        // Giving up after 20 seconds is silent, so each caller has to check for itself that its
        // condition was met.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            runFrames(1);
            // The worker needs real time to open and decode; without the pause the virtual clock
            // would run far ahead of it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(VideoTest, AVideoServedOverHttpIsDecodedIntoRgbaPicturesAndLoops) {
    const std::string video = blueVideo();
    if (video.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    LocalHttpServer server(LocalHttpServer::Mode::Body, video, 200, "video/mp2t");
    FfmpegVideoPlayer player(engine);
    // Holds only if no video was played earlier in this process, so a test that plays one must not
    // run before this one in the same process.
    EXPECT_FALSE(codecsLoaded()) << "the codec libraries wait for the first video played";
    engine::LogCapture log;
    player.play(server.url("/promo/blue.ts"));
    runUntil([&] { return player.frame() != nullptr; });
    ASSERT_NE(player.frame(), nullptr) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_TRUE(codecsLoaded());
    EXPECT_EQ(player.state(), VideoPlayer::State::Playing);
    const auto f = player.frame();
    ASSERT_EQ(f->width, 160);
    ASSERT_EQ(f->height, 120);
    ASSERT_EQ(f->rgba.size(), 160u * 120u * 4u);
    // The middle pixel: row 60, column 80 is pixel 60 x 160 + 80 = 9680, and at 4 bytes each it
    // starts at byte 38720.
    const std::uint8_t* mid = &f->rgba[(60 * 160 + 80) * 4];
    // The colour went through a lossy codec, so each channel may be off by 12: red, made as 0x33
    // or 51, passes from 39 to 63. Alpha is not part of the video and must be exactly 255.
    EXPECT_NEAR(mid[0], 0x33, 12);
    EXPECT_NEAR(mid[1], 0x66, 12);
    EXPECT_NEAR(mid[2], 0xCC, 12);
    EXPECT_EQ(mid[3], 255);

    // Past its one second the video starts again: pictures keep coming.
    const auto before = player.frame()->serial;
    // One pass holds 25 pictures, one second at 25 a second, so more than 30 new ones cannot come
    // without starting again. The wait needs both the 2.5 seconds of engine time and the pictures.
    const double until = engine.time().unscaledTime() + 2.5;
    runUntil([&] { return engine.time().unscaledTime() >= until && player.frame()->serial > before + 30; });
    EXPECT_GT(player.frame()->serial, before + 30);
    EXPECT_EQ(player.state(), VideoPlayer::State::Playing);
    EXPECT_TRUE(log.lines().empty());

    // The drawing code's texture takes the picture as it is.
    engine::OffscreenTarget target(64, 64);
    ASSERT_TRUE(target.valid());
    engine::VideoTexture texture(target.renderer());
    const auto image = texture.update(player);
    EXPECT_TRUE(image);
    EXPECT_EQ(image.width, 160);
    EXPECT_EQ(image.height, 120);

    // Stopping takes effect at once: the state and the picture are checked without running another
    // frame.
    player.stop();
    EXPECT_EQ(player.state(), VideoPlayer::State::Idle);
    EXPECT_EQ(player.frame(), nullptr);
}

// The cross-promotion video is fetched once into the cache and played from the
// file after that, across players (launches), without asking the server again.
TEST_F(VideoTest, ACachedVideoIsDownloadedOnceAndThenPlayedFromItsFile) {
    const std::string video = blueVideo();
    if (video.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempFolder tmp;
    auto cache = std::make_shared<engine::VideoCache>(std::filesystem::path(tmp.path()) / "videos");
    // Kept outside the block because the second player asks for the same address after the server
    // has ended.
    std::string url;
    {
        LocalHttpServer server(LocalHttpServer::Mode::Body, video, 200, "video/mp2t");
        url = server.url("/promo/blue.ts?v=2");
        FfmpegVideoPlayer player(engine, cache);
        player.play(url);
        runUntil([&] { return player.frame() != nullptr; });
        ASSERT_NE(player.frame(), nullptr);
        EXPECT_EQ(server.requests().size(), 1u);
        player.stop();
    }
    const std::filesystem::path file = cache->fileFor(url);
    // The extension comes from the path alone; the query "?v=2" does not become part of it.
    EXPECT_EQ(file.extension(), ".ts");
    EXPECT_EQ(testsupport::readFile(file.string()), video);
    // The folder is open to its owner and to nobody else.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // No partial file is left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    // The server is gone: the file plays all the same.
    FfmpegVideoPlayer again(engine, cache);
    engine::LogCapture log;
    again.play(url);
    // A failure ends the wait too, so a broken cache is reported at once and not after 20 seconds.
    runUntil([&] { return again.frame() != nullptr || again.state() == VideoPlayer::State::Failed; });
    ASSERT_NE(again.frame(), nullptr) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_EQ(again.frame()->width, 160);
}

// Neither a refused download nor a file that turns out not to be a video stays
// in the cache, so a later launch tries the address afresh.
TEST_F(VideoTest, AFailedOrUnplayableDownloadLeavesNothingInTheCache) {
    struct Case {
        const char* name;
        LocalHttpServer::Mode mode;
        int status;
    };
    // The first case is turned down by its status 404. The second downloads well with status 200,
    // but its body, "gone", cannot be played, so the file has to be removed after the attempt.
    for (const Case& c :
         {Case{"refused", LocalHttpServer::Mode::Status, 404}, Case{"not a video", LocalHttpServer::Mode::Body, 200}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder tmp;
        auto cache = std::make_shared<engine::VideoCache>(std::filesystem::path(tmp.path()) / "videos");
        LocalHttpServer server(c.mode, "gone", c.status, "text/plain");
        const std::string url = server.url("/promo/missing.mp4");
        FfmpegVideoPlayer player(engine, cache);
        engine::LogCapture log;
        player.play(url);
        runUntil([&] { return player.state() == VideoPlayer::State::Failed; });
        // One more frame, so that work following the change of state can finish before the log and
        // the files are checked.
        runFrames(1);
        EXPECT_EQ(player.state(), VideoPlayer::State::Failed);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(cache->fileFor(url)));
        EXPECT_FALSE(std::filesystem::exists(cache->fileFor(url).string() + ".part"));
    }
}

struct BadVideoCase {
    const char* name;
    LocalHttpServer::Mode mode; // of the server, when the address is its own
    const char* url;            // a fixed address, or null for the server's
    const char* body;
};

class BadVideoTest : public VideoTest, public ::testing::WithParamInterface<BadVideoCase> {};

TEST_P(BadVideoTest, AVideoThatCannotBeOpenedIsOneLogLineAndNoPicture) {
    const BadVideoCase& c = GetParam();
    // Started in every case, even where a fixed address means that it is never asked.
    LocalHttpServer server(c.mode, c.body, 404, "video/mp2t");
    FfmpegVideoPlayer player(engine);
    engine::LogCapture log;
    player.play(c.url ? c.url : server.url("/promo.ts"));
    // Waits for the state and the log line together, since one may be seen before the other.
    runUntil([&] { return player.state() == VideoPlayer::State::Failed && !log.lines().empty(); });
    // Ten further frames give a repeated attempt or a second warning time to show before the lines
    // are counted.
    runFrames(10);
    EXPECT_EQ(player.state(), VideoPlayer::State::Failed);
    EXPECT_EQ(player.frame(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Warning);
    EXPECT_NE(log.lines()[0].text.find("Cannot play the video"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Videos, BadVideoTest,
    ::testing::Values(BadVideoCase{"NotFound", LocalHttpServer::Mode::Status, nullptr, ""},
                      BadVideoCase{"NotAVideo", LocalHttpServer::Mode::Body, nullptr, "{\"apps\":[]}"},
                      BadVideoCase{"NothingListening", LocalHttpServer::Mode::Status, "http://127.0.0.1:1/promo.ts",
                                   ""},
                      BadVideoCase{"LocalFile", LocalHttpServer::Mode::Status, "file:///etc/passwd", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The game starts without the codec libraries: they come with the video module.
TEST(VideoModuleTest, TheGameIsNotLinkedWithTheCodecLibraries) {
    // Lists the libraries needed at load time, including those that other libraries bring in.
    const auto r = testsupport::runProcess({"/usr/bin/ldd", SUNNYSIDE_GAME_LIBRARY});
    // Has to stop the test here: the empty output of a failed ldd would pass every search below.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* library : {"libavcodec", "libavformat", "libswscale", "libavutil"})
        EXPECT_EQ(r.out.find(library), std::string::npos) << library;
}

} // namespace
