#pragma once

#include <string>

#include "platform/video/VideoFrame.h"

namespace engine {

// Where a video decoder delivers: the player that started it. The decoder lives in
// a module of its own (VideoModule), loaded the first time a video plays, so that
// the codec libraries are not loaded by runs that never play one. Every call comes
// from the decoding thread.
class VideoDecodeSink {
public:
    virtual ~VideoDecodeSink() = default;
    // True once the player wants the decoding to end; a slow read gives up then too.
    virtual bool stopping() const = 0;
    // The video is open; its pictures will come at this size.
    virtual void opened(int width, int height) = 0;
    // Hands over the next picture, waiting for room; false once stopping.
    virtual bool push(VideoFrame frame) = 0;
    // The video cannot be played (any further); the decoding ends. `sourceUnplayable`:
    // the file or address holds no playable video (as opposed to a failure on the way).
    virtual void fail(std::string error, bool sourceUnplayable) = 0;
};

// The decoding module's one entry: plays `source` (a local file when `localFile`,
// else an http or https address) from its beginning, over and over, as pictures no
// wider than `maxWidth` into `sink`, until the sink is stopping or the video fails.
// A network read gives up after `readTimeoutSeconds` without data.
using VideoDecodeEntry = void (*)(const char* source, bool localFile, int maxWidth, int readTimeoutSeconds,
                                  VideoDecodeSink& sink);
inline constexpr const char* kVideoDecodeEntryName = "sunnyside_decode_video";

} // namespace engine
