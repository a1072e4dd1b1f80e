#pragma once

#include "platform/core/Math.h"
#include "platform/render/RenderContext.h"

namespace engine {

// Where the game's portrait picture sits in a drawing surface of another shape:
// as large as fits, centred, in whole pixels, with bars on the two other sides.
class Letterbox {
public:
    // Width ÷ height of the game's picture (a 9:16 phone screen).
    static constexpr float kAspect = 9.0f / 16.0f;

    // The picture inside an output of `outputWidth` × `outputHeight` pixels (origin
    // top left, y down). An output that already has the picture's shape is used whole.
    static PixelRect fit(int outputWidth, int outputHeight, float aspect = kAspect);

    // An output pixel (origin top left, y down) as a screen position of the picture:
    // pixels from its bottom left corner, y up. Points in the bars lie outside
    // 0..width and 0..height; `clampInside` pulls them onto the picture's edge.
    static Vec2 outputToScreen(const PixelRect& picture, Vec2 output, bool clampInside);
};

} // namespace engine
