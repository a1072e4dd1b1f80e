#pragma once

namespace engine {

// Where a text sits in its box (screen texts) or around its point (world texts).
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// 0 left, 1 centre, 2 right.
inline int horizontalPart(TextAlignment a) { return static_cast<int>(a) % 3; }
// 0 upper, 1 middle, 2 lower.
inline int verticalPart(TextAlignment a) { return static_cast<int>(a) / 3; }

} // namespace engine
