#pragma once

#include <cstdint>

namespace engine {

// Blending of ARGB words (alpha in the top byte) into ARGB words, with exactly
// the arithmetic of SDL's software drawing for that pair of formats, so that a
// picture blended here and one blended by SDL give the same pixels. Four
// pixels at a time with SSE2; plain rows eight at a time with AVX2 where the
// processor has it.
class PixelBlend {
public:
    // A colour and alpha a picture is multiplied by, channel by channel.
    struct Tint {
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
    };

    // Blends `count` source pixels over as many target pixels.
    static void row(const std::uint32_t* source, std::uint32_t* target, int count);
    // The same four pixels at a time whatever the processor (row() takes eight
    // where it can); and whether row() does.
    static void rowByFours(const std::uint32_t* source, std::uint32_t* target, int count);
    static bool eightAtATime();
    // One pixel, the reference for the rest.
    static std::uint32_t pixel(std::uint32_t source, std::uint32_t target);

    // The same for a picture drawn with a tint (SDL's modulated blit, which
    // rounds differently from its plain one: use it only when the tint is not
    // white and opaque, as SDL does).
    static void tintedRow(const std::uint32_t* source, std::uint32_t* target, int count, Tint tint);
    static std::uint32_t tintedPixel(std::uint32_t source, std::uint32_t target, Tint tint);

    // `count` target pixels with a colour blended over them (SDL's blended fill).
    static void fillRow(std::uint32_t* target, int count, Tint colour);
    static std::uint32_t fillPixel(std::uint32_t target, Tint colour);
};

} // namespace engine
