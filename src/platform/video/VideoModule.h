#pragma once

#include <string>

#include "platform/video/VideoDecodeSink.h"

namespace engine {

// The video decoding module (kFileName, built beside the game and installed with
// it), opened on first use and kept for the life of the process. It carries the
// codec libraries, which are many and large, so only a run that plays a video
// pays for loading them. Safe to call from any thread.
class VideoModule {
public:
    static constexpr const char* kFileName = "libsunnyside_video.so";

    // The module's decoding entry, loading the module the first time; null when
    // it cannot be loaded, with the reason in `error` (the same reason every time).
    static VideoDecodeEntry decoder(std::string& error);
    // Whether the module has been loaded in this process.
    static bool loaded();
};

} // namespace engine
