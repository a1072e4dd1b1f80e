// The video decoding module: FFmpeg's libraries (libavformat opens the file or
// address, libavcodec decodes, libswscale turns the pictures into RGBA). Built as
// a module of its own and loaded by VideoModule the first time a video plays, so
// runs that play none never load the codec libraries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/video/VideoDecodeSink.h"

namespace {

using engine::VideoDecodeSink;
using engine::VideoFrame;

std::string errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg calls this during blocking work and gives up when it returns non-zero. The pointer must
// be a VideoDecodeSink*, as it is cast straight back.
int interrupted(void* sink) { return static_cast<const VideoDecodeSink*>(sink)->stopping() ? 1 : 0; }

// Everything one opened video holds, freed in one place.
struct Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    // Either allocation may give null, which the entry function checks before use.
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int stream = -1;

    // Each of these calls accepts null, so a set-up that ended half way is freed the same way.
    ~Decoder() {
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&picture);
    }
};

} // namespace

// Runs wholly on the caller's thread and returns when playback is over. After set-up it calls
// opened() once, before the first push(), then repeats read, send, receive and push. A path that
// fails calls sink.fail() once and returns at once, leaving the clean-up to Decoder's destructor.
extern "C" __attribute__((visibility("default"))) void sunnyside_decode_video(const char* source, bool localFile,
                                                                              int maxWidth, int readTimeoutSeconds,
                                                                              VideoDecodeSink& sink) {
    // The libraries' own chatter stays out of the game's output: a failure is the player's one line.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    Decoder d;
    d.format = avformat_alloc_context();
    if (!d.format || !d.packet || !d.picture) return sink.fail("out of memory", false);
    // Set before the open, so that a connection that hangs can be ended as well as a later read.
    d.format->interrupt_callback = {interrupted, &sink};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", localFile ? "file" : "http,https,tcp,tls", 0);
    // The option counts microseconds: 10 seconds become 10,000,000. The LL suffix keeps the
    // product from overflowing an int.
    if (!localFile) av_dict_set(&options, "rw_timeout", std::to_string(readTimeoutSeconds * 1'000'000LL).c_str(), 0);
    int rc = avformat_open_input(&d.format, source, nullptr, &options);
    // The open leaves the options it did not use in the dictionary, which still has to be freed.
    av_dict_free(&options);
    // Passes true for `sourceUnplayable`, on which the player drops its cached copy. Failures
    // reported directly pass false and keep it.
    auto refuse = [&](std::string error) { sink.fail(std::move(error), true); };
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
    if (!d.codec) return sink.fail("out of memory", false);
    if ((rc = avcodec_parameters_to_context(d.codec, stream->codecpar)) < 0) return sink.fail(errorText(rc), false);
    if ((rc = avcodec_open2(d.codec, codec, nullptr)) < 0) return sink.fail(errorText(rc), false);
    if (d.codec->width <= 0 || d.codec->height <= 0) return sink.fail("the video has no picture size", false);

    // Never enlarges, and clears the lowest bit to make the width even. The height follows the
    // aspect ratio, rounded down: 1920x1080 with a limit of 640 gives 640x360, and 854x480 gives
    // 640x359. The product is taken in long long to avoid overflow.
    const int outW = std::min(d.codec->width, maxWidth) & ~1;
    const int outH = std::max(2, static_cast<int>(static_cast<long long>(d.codec->height) * outW / d.codec->width));
    sink.opened(outW, outH);

    const double timeBase = av_q2d(stream->time_base);
    // The step between pictures where timestamps give none: 0.04 s unless the stream states an
    // average rate.
    double fallbackStep = 1.0 / 25.0;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        fallbackStep = 1.0 / av_q2d(stream->avg_frame_rate);
    // `loopStart` is the playback time at which the current round began, `lastShowAt` the time of
    // the latest picture, and `firstPts` the round's first timestamp. The value -1 means none yet.
    double loopStart = 0, lastShowAt = -1, firstPts = -1;
    std::uint64_t pictures = 0;

    // Takes every picture the decoder has ready and pushes it. False means that the sink is
    // stopping or a failure was already reported, so the caller must return without another
    // report.
    auto receive = [&]() -> bool {
        while (avcodec_receive_frame(d.codec, d.picture) == 0) {
            const std::int64_t ts = d.picture->best_effort_timestamp;
            // A picture without a timestamp follows the last one by a step. At the start of a new
            // round this gives 0, because loopStart is already lastShowAt + fallbackStep.
            double pts =
                ts == AV_NOPTS_VALUE ? (lastShowAt < 0 ? 0 : lastShowAt - loopStart + fallbackStep) : ts * timeBase;
            if (firstPts < 0) firstPts = pts;
            pts -= firstPts;
            // Keeps the scaler while the picture's size and format stay the same and makes a new
            // one when they change mid-stream. The output size stays as announced by opened().
            d.scaler = sws_getCachedContext(d.scaler, d.picture->width, d.picture->height,
                                            static_cast<AVPixelFormat>(d.picture->format), outW, outH, AV_PIX_FMT_RGBA,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!d.scaler) {
                sink.fail("cannot convert the pictures", false);
                return false;
            }
            VideoFrame f;
            f.width = outW;
            f.height = outH;
            f.rgba.resize(static_cast<std::size_t>(outW) * outH * 4);
            std::uint8_t* dst[1] = {f.rgba.data()};
            const int dstStride[1] = {outW * 4};
            sws_scale(d.scaler, d.picture->data, d.picture->linesize, 0, d.picture->height, dst, dstStride);
            // Times never run backwards, which the player relies on when it takes due pictures
            // from the front of its queue.
            f.showAt = std::max(loopStart + pts, lastShowAt);
            lastShowAt = f.showAt;
            av_frame_unref(d.picture);
            ++pictures;
            // Waits while the player's queue is full, which holds decoding to the pace of
            // playback.
            if (!sink.push(std::move(f))) return false;
        }
        return true;
    };

    while (!sink.stopping()) {
        rc = av_read_frame(d.format, d.packet);
        if (rc >= 0) {
            // Packets of other streams, and those the decoder refuses, are dropped and reading
            // goes on. Either way the packet is released before the next read.
            if (d.packet->stream_index == d.stream && avcodec_send_packet(d.codec, d.packet) >= 0) {
                av_packet_unref(d.packet);
                if (!receive()) return;
            } else {
                av_packet_unref(d.packet);
            }
            continue;
        }
        // A read broken off by the interrupt callback also ends in an error, so stopping is
        // checked before that is reported as a failure.
        if (sink.stopping()) return;
        if (rc != AVERROR_EOF) return sink.fail(errorText(rc), false);
        // The end: drain the decoder, then start again from the beginning.
        avcodec_send_packet(d.codec, nullptr);
        if (!receive()) return;
        // Without this check a file that yields no pictures would be read round and round for
        // ever.
        if (pictures == 0) return sink.fail("the video holds no pictures", false);
        // The next round starts one step after the last picture: with 25 pictures a second and the
        // last at 9.96, it starts at 10.0.
        loopStart = lastShowAt + fallbackStep;
        firstPts = -1;
        // A drained decoder accepts no more packets until it is flushed.
        avcodec_flush_buffers(d.codec);
        if (av_seek_frame(d.format, d.stream, stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                          AVSEEK_FLAG_BACKWARD) < 0)
            return; // cannot go back: the last picture stays
    }
}
