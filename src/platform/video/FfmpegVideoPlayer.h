#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"
#include "platform/video/VideoDecodeSink.h"
#include "platform/video/VideoPlayer.h"

namespace engine {

class Engine;
class VideoCache;

// Video playback with FFmpeg's libraries (libavformat opens the address, libavcodec
// decodes, libswscale turns the pictures into RGBA no wider than kMaxWidth), which
// live in the video module (VideoModule), loaded by the first video played. A worker
// thread decodes a few frames ahead; the engine's advance phase moves the playback
// clock on by the frame's real time and picks the picture due. At the end the video
// starts again from its beginning. Only http and https addresses are opened; reading
// gives up after kReadTimeoutSeconds without data. A video that cannot be opened or
// holds no pictures ends in Failed with one warning, written on the main thread.
// Trace: kind "video" with "event" (play, playing with width and height, failed with
// "error", stop) and "url".
//
// With a cache (VideoCache), the worker first fetches the whole video into it
// and plays the file; a video already there is played without the network. When
// the download fails the address is streamed as without a cache.
//
// Joins the engine's frame (the video row of the system table) and leaves it when
// it goes. Its members belong to the main thread; only the decoding runs on the
// worker, which is stopped and joined before play() starts another video and
// before the player goes.
class FfmpegVideoPlayer : public VideoPlayer, public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Video;

    static constexpr int kMaxWidth = 640;
    static constexpr int kQueueFrames = 6;
    static constexpr int kReadTimeoutSeconds = 10;

    explicit FfmpegVideoPlayer(Engine& engine, std::shared_ptr<const VideoCache> cache = nullptr);
    ~FfmpegVideoPlayer() override;

    void play(const std::string& url) override;
    void stop() override;
    State state() const override { return state_.load(); }
    const std::string& url() const override { return url_; }
    std::shared_ptr<const VideoFrame> frame() const override;

    void advance(float gameDt, float realDt) override;

private:
    // What the decoding module reports to, on the worker thread.
    struct Sink : VideoDecodeSink {
        Sink(FfmpegVideoPlayer& p, std::string u, bool c) : player(p), url(std::move(u)), cached(c) {}
        bool stopping() const override;
        void opened(int width, int height) override;
        bool push(VideoFrame frame) override;
        void fail(std::string error, bool sourceUnplayable) override;
        FfmpegVideoPlayer& player;
        std::string url; // the address played
        bool cached;     // played from the cached copy of it
    };

    void decode(std::string url);
    // Worker side: waits for room in the queue; false once stopping.
    bool push(VideoFrame frame);
    void fail(std::string error);
    void join();

    Engine& engine_;
    std::shared_ptr<const VideoCache> cache_;
    std::string url_;
    std::atomic<State> state_{State::Idle};
    std::atomic<bool> stopping_{false};
    std::thread worker_;
    double clock_ = 0;
    bool reported_ = false;

    mutable std::mutex mutex_; // everything below
    std::condition_variable room_;
    std::deque<VideoFrame> queue_;
    std::shared_ptr<const VideoFrame> current_;
    std::string error_;
    int width_ = 0, height_ = 0;
    bool opened_ = false;
    std::uint64_t serial_ = 0;
};

} // namespace engine
