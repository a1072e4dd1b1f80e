/*
 * Plays one video at a time, decoding on a worker thread and choosing the picture to show on the
 * main thread. play() starts the worker, which finds the decoder, tries the cache and feeds a
 * bounded queue through Sink; advance() takes due pictures out and logs the outcome. The mutex
 * guards the queue, current picture, size and error, while state and the stop flag are atomic. The
 * worker must be joined before fields it uses are reset.
 */
#include "platform/video/FfmpegVideoPlayer.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/video/VideoCache.h"
#include "platform/video/VideoModule.h"

namespace engine {

FfmpegVideoPlayer::FfmpegVideoPlayer(Engine& engine, std::shared_ptr<const VideoCache> cache)
    : engine_(engine), cache_(std::move(cache)) {
    engine_.join(kSlot, *this);
}

FfmpegVideoPlayer::~FfmpegVideoPlayer() {
    // The worker uses this object's members, so it has to end before they are destroyed.
    join();
    engine_.leave(*this);
}

void FfmpegVideoPlayer::join() {
    stopping_.store(true);
    room_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Cleared only once the worker has ended, or the next one would stop as soon as it started.
    stopping_.store(false);
}

void FfmpegVideoPlayer::play(const std::string& url) {
    join();
    url_ = url;
    clock_ = 0;
    reported_ = false;
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        current_.reset();
        error_.clear();
        opened_ = false;
        width_ = height_ = 0;
    }
    engine_.record("video", {{"event", "play"}, {"url", url}});
    state_.store(State::Opening);
    if (!UrlOpener::isWebAddress(url)) {
        // No worker is started here; the next advance() logs the failure as it does one from the
        // worker.
        fail("not an http or https address");
        return;
    }
    worker_ = std::thread([this, url] { decode(url); });
}

void FfmpegVideoPlayer::stop() {
    const bool wasOn = state_.load() != State::Idle;
    join();
    // Set after the join, since a worker still running could overwrite Idle with Playing or
    // Failed.
    state_.store(State::Idle);
    std::lock_guard lock(mutex_);
    queue_.clear();
    current_.reset();
    if (wasOn) engine_.record("video", {{"event", "stop"}, {"url", url_}});
}

// Null until the first picture is due and again after stop(). The shared pointer keeps a picture
// alive for its holder after advance() has moved on.
std::shared_ptr<const VideoFrame> FfmpegVideoPlayer::frame() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void FfmpegVideoPlayer::fail(std::string error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    // Stored after the error and under the same lock, so an advance() that sees Failed also finds
    // the text.
    state_.store(State::Failed);
}

bool FfmpegVideoPlayer::push(VideoFrame frame) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopping_.load() || queue_.size() < static_cast<std::size_t>(kQueueFrames); });
    if (stopping_.load()) return false;
    // play() does not reset the count, so pictures of two videos never share a number.
    frame.serial = ++serial_;
    queue_.push_back(std::move(frame));
    return true;
}

bool FfmpegVideoPlayer::Sink::stopping() const { return player.stopping_.load(); }

void FfmpegVideoPlayer::Sink::opened(int width, int height) {
    {
        std::lock_guard lock(player.mutex_);
        player.opened_ = true;
        player.width_ = width;
        player.height_ = height;
    }
    player.state_.store(State::Playing);
}

bool FfmpegVideoPlayer::Sink::push(VideoFrame frame) { return player.push(std::move(frame)); }

void FfmpegVideoPlayer::Sink::fail(std::string error, bool sourceUnplayable) {
    // A cached file that cannot be played is thrown away, so the next play fetches it afresh.
    if (sourceUnplayable && cached) player.cache_->forget(url);
    player.fail(std::move(error));
}

// The worker's whole life: it returns when the decoder does, or earlier on a failure or stop.
void FfmpegVideoPlayer::decode(std::string url) {
    std::string error;
    const VideoDecodeEntry entry = VideoModule::decoder(error);
    if (!entry) return fail(error);
    // The cached copy when there is (or can now be) one; else the address itself.
    std::string source = url;
    if (cache_) {
        std::string ignored; // the stream below reports what is wrong with the address
        const std::filesystem::path file = cache_->fetch(url, stopping_, ignored);
        // A stopped fetch comes back empty like a failed one; without this check it would go on to
        // stream the address.
        if (stopping_.load()) return;
        if (!file.empty()) source = file.string();
    }
    const bool cached = source != url;
    Sink sink{*this, url, cached};
    entry(source.c_str(), cached, kMaxWidth, kReadTimeoutSeconds, sink);
}

void FfmpegVideoPlayer::advance(float, float realDt) {
    const State s = state_.load();
    if (s == State::Idle) return;
    std::string error;
    bool opened = false;
    int w = 0, h = 0;
    {
        std::lock_guard lock(mutex_);
        if (s == State::Failed) error = error_;
        opened = opened_;
        w = width_;
        h = height_;
        clock_ += realDt;
        bool popped = false;
        // Late pictures are skipped: with the clock at 0.10 and pictures at 0, 0.04, 0.08 and
        // 0.12, the one at 0.08 becomes current and 0.12 stays queued.
        while (!queue_.empty() && queue_.front().showAt <= clock_) {
            current_ = std::make_shared<const VideoFrame>(std::move(queue_.front()));
            queue_.pop_front();
            popped = true;
        }
        if (popped) room_.notify_all();
    }
    // Logging works on the copies taken above, so the worker is not held up by the lock meanwhile.
    if (reported_) return;
    if (s == State::Failed) {
        reported_ = true;
        Log::warning("Cannot play the video " + url_ + ": " + error);
        engine_.record("video", {{"event", "failed"}, {"url", url_}, {"error", error}});
    } else if (opened) {
        reported_ = true;
        engine_.record("video", {{"event", "playing"}, {"url", url_}, {"width", w}, {"height", h}});
    }
}

} // namespace engine
