/*
 * Fits a picture of a given aspect into an output and maps output pixels to picture positions.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

PixelRect Letterbox::fit(int outputWidth, int outputHeight, float aspect) {
    const float ow = static_cast<float>(std::max(1, outputWidth));
    const float oh = static_cast<float>(std::max(1, outputHeight));
    if (!(aspect > 0)) return {0, 0, ow, oh};
    float w = ow;
    float h = std::round(ow / aspect);
    // Full width is tried first. At 1920x1080 and 9/16, h is 3413, too tall, so h becomes 1080, w
    // rounds 607.5 to 608 and x is 656.
    if (h > oh) {
        h = oh;
        w = std::round(oh * aspect);
    }
    // One pixel off the exact shape is rounding, not a bar.
    if (std::abs(w - ow) <= 1.0f && std::abs(h - oh) <= 1.0f) return {0, 0, ow, oh};
    w = std::clamp(w, 1.0f, ow);
    h = std::clamp(h, 1.0f, oh);
    return {std::floor((ow - w) * 0.5f), std::floor((oh - h) * 0.5f), w, h};
}

Vec2 Letterbox::outputToScreen(const PixelRect& picture, Vec2 output, bool clampInside) {
    // picture.y + picture.h is the bottom edge in y-down pixels, so subtracting from it flips the
    // axis.
    Vec2 s{output.x - picture.x, picture.y + picture.h - output.y};
    if (clampInside) {
        s.x = std::clamp(s.x, 0.0f, picture.w);
        s.y = std::clamp(s.y, 0.0f, picture.h);
    }
    return s;
}

} // namespace engine
