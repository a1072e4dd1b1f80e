#pragma once

#include <utility>

#include "platform/core/Math.h"

namespace engine {

// A rectangle on a canvas, in canvas units, origin bottom left, y up.
struct ScreenBox {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenBox&) const = default;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Where an object of a canvas lies once the canvas is laid out: its own box in its
// local units, and how those units map onto the canvas (canvas = offset + local ×
// scale, which carries the scales of the object and its parents).
struct ScreenPlacement {
    ScreenBox local;
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};

    // The box as it shows on the canvas (a negative scale mirrors it into place).
    ScreenBox box() const {
        float x0 = offset.x + local.x * scale.x, x1 = offset.x + (local.x + local.w) * scale.x;
        float y0 = offset.y + local.y * scale.y, y1 = offset.y + (local.y + local.h) * scale.y;
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

} // namespace engine
