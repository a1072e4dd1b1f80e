#pragma once

namespace engine {

// Easing curves of tweens: how the eased progress (0..1) follows the time
// progress (0..1). Every curve starts at 0 and ends exactly at 1.
enum class Ease {
    Linear,
    InQuad,
    OutQuad, // the default
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack, // overshoots a little before settling
};

// The eased progress for time progress t (clamped to 0..1).
float evaluateEase(Ease ease, float t);

} // namespace engine
