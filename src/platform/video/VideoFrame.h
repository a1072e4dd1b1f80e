#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// One decoded picture of a video: rows of RGBA bytes, top row first, no padding.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    double showAt = 0;        // seconds since playback started
    std::uint64_t serial = 0; // counts the frames a player has handed out, from 1
};

} // namespace engine
