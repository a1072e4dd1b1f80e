#pragma once

#include <cstdint>

namespace engine {

// Blending of ARGB words (alpha in the top byte) into ARGB words, with exactly
// the arithmetic of SDL's software blitter for that pair of formats, so that a
// picture blended here and one blended by SDL give the same pixels. Four
// pixels at a time with SSE2.
class PixelBlend {
public:
    // Blends `count` source pixels over as many target pixels.
    static void row(const std::uint32_t* source, std::uint32_t* target, int count);
    // One pixel, the reference for the rest.
    static std::uint32_t pixel(std::uint32_t source, std::uint32_t target);
};

} // namespace engine
