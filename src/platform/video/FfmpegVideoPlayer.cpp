#include "platform/video/FfmpegVideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/video/VideoCache.h"

namespace engine {

namespace {

std::string errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

int interrupted(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

// Everything one opened video holds, freed in one place.
struct Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int stream = -1;

    ~Decoder() {
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&picture);
    }
};

} // namespace

FfmpegVideoPlayer::FfmpegVideoPlayer(Engine& engine, std::shared_ptr<const VideoCache> cache)
    : engine_(engine), cache_(std::move(cache)) {
    // The libraries' own chatter stays out of the game's output: a failure is our one line.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    engine_.join(kSlot, *this);
}

FfmpegVideoPlayer::~FfmpegVideoPlayer() {
    join();
    engine_.leave(*this);
}

void FfmpegVideoPlayer::join() {
    stopping_.store(true);
    room_.notify_all();
    if (worker_.joinable()) worker_.join();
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
        fail("not an http or https address");
        return;
    }
    worker_ = std::thread([this, url] { decode(url); });
}

void FfmpegVideoPlayer::stop() {
    const bool wasOn = state_.load() != State::Idle;
    join();
    state_.store(State::Idle);
    std::lock_guard lock(mutex_);
    queue_.clear();
    current_.reset();
    if (wasOn) engine_.record("video", {{"event", "stop"}, {"url", url_}});
}

std::shared_ptr<const VideoFrame> FfmpegVideoPlayer::frame() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void FfmpegVideoPlayer::fail(std::string error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    state_.store(State::Failed);
}

bool FfmpegVideoPlayer::push(VideoFrame frame) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopping_.load() || queue_.size() < static_cast<std::size_t>(kQueueFrames); });
    if (stopping_.load()) return false;
    frame.serial = ++serial_;
    queue_.push_back(std::move(frame));
    return true;
}

void FfmpegVideoPlayer::decode(std::string url) {
    Decoder d;
    d.format = avformat_alloc_context();
    if (!d.format || !d.packet || !d.picture) return fail("out of memory");
    d.format->interrupt_callback = {interrupted, &stopping_};
    // The cached copy when there is (or can now be) one; else the address itself.
    std::string source = url;
    if (cache_) {
        std::string ignored; // the stream below reports what is wrong with the address
        const std::filesystem::path file = cache_->fetch(url, stopping_, ignored);
        if (stopping_.load()) return;
        if (!file.empty()) source = file.string();
    }
    const bool cached = source != url;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", cached ? "file" : "http,https,tcp,tls", 0);
    if (!cached) av_dict_set(&options, "rw_timeout", std::to_string(kReadTimeoutSeconds * 1'000'000LL).c_str(), 0);
    int rc = avformat_open_input(&d.format, source.c_str(), nullptr, &options);
    av_dict_free(&options);
    // A cached file that cannot be played is thrown away, so the next play fetches it afresh.
    auto refuse = [&](std::string error) {
        if (cached) cache_->forget(url);
        fail(std::move(error));
    };
    if (rc < 0) {
        d.format = nullptr; // freed by the failed open
        return refuse(errorText(rc));
    }
    if ((rc = avformat_find_stream_info(d.format, nullptr)) < 0) return refuse(errorText(rc));
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.stream < 0 || !codec) return refuse("no video stream");
    AVStream* stream = d.format->streams[d.stream];
    d.codec = avcodec_alloc_context3(codec);
    if (!d.codec) return fail("out of memory");
    if ((rc = avcodec_parameters_to_context(d.codec, stream->codecpar)) < 0) return fail(errorText(rc));
    if ((rc = avcodec_open2(d.codec, codec, nullptr)) < 0) return fail(errorText(rc));
    if (d.codec->width <= 0 || d.codec->height <= 0) return fail("the video has no picture size");

    const int outW = std::min(d.codec->width, kMaxWidth) & ~1;
    const int outH = std::max(2, static_cast<int>(static_cast<long long>(d.codec->height) * outW / d.codec->width));
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
        width_ = outW;
        height_ = outH;
    }
    state_.store(State::Playing);

    const double timeBase = av_q2d(stream->time_base);
    double fallbackStep = 1.0 / 25.0;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        fallbackStep = 1.0 / av_q2d(stream->avg_frame_rate);
    double loopStart = 0, lastShowAt = -1, firstPts = -1;
    std::uint64_t pictures = 0;

    auto receive = [&]() -> bool {
        while (avcodec_receive_frame(d.codec, d.picture) == 0) {
            const std::int64_t ts = d.picture->best_effort_timestamp;
            double pts =
                ts == AV_NOPTS_VALUE ? (lastShowAt < 0 ? 0 : lastShowAt - loopStart + fallbackStep) : ts * timeBase;
            if (firstPts < 0) firstPts = pts;
            pts -= firstPts;
            d.scaler = sws_getCachedContext(d.scaler, d.picture->width, d.picture->height,
                                            static_cast<AVPixelFormat>(d.picture->format), outW, outH, AV_PIX_FMT_RGBA,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!d.scaler) {
                fail("cannot convert the pictures");
                return false;
            }
            VideoFrame f;
            f.width = outW;
            f.height = outH;
            f.rgba.resize(static_cast<std::size_t>(outW) * outH * 4);
            std::uint8_t* dst[1] = {f.rgba.data()};
            const int dstStride[1] = {outW * 4};
            sws_scale(d.scaler, d.picture->data, d.picture->linesize, 0, d.picture->height, dst, dstStride);
            f.showAt = std::max(loopStart + pts, lastShowAt);
            lastShowAt = f.showAt;
            av_frame_unref(d.picture);
            ++pictures;
            if (!push(std::move(f))) return false;
        }
        return true;
    };

    while (!stopping_.load()) {
        rc = av_read_frame(d.format, d.packet);
        if (rc >= 0) {
            if (d.packet->stream_index == d.stream && avcodec_send_packet(d.codec, d.packet) >= 0) {
                av_packet_unref(d.packet);
                if (!receive()) return;
            } else {
                av_packet_unref(d.packet);
            }
            continue;
        }
        if (stopping_.load()) return;
        if (rc != AVERROR_EOF) return fail(errorText(rc));
        // The end: drain the decoder, then start again from the beginning.
        avcodec_send_packet(d.codec, nullptr);
        if (!receive()) return;
        if (pictures == 0) return fail("the video holds no pictures");
        loopStart = lastShowAt + fallbackStep;
        firstPts = -1;
        avcodec_flush_buffers(d.codec);
        if (av_seek_frame(d.format, d.stream, stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                          AVSEEK_FLAG_BACKWARD) < 0)
            return; // cannot go back: the last picture stays
    }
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
        while (!queue_.empty() && queue_.front().showAt <= clock_) {
            current_ = std::make_shared<const VideoFrame>(std::move(queue_.front()));
            queue_.pop_front();
            popped = true;
        }
        if (popped) room_.notify_all();
    }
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
