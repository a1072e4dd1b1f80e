/*
 * Turns time progress into eased progress with one closed formula per curve.
 */
#include "platform/animation/Ease.h"

#include <cmath>

#include "platform/core/Math.h"

namespace engine {

float evaluateEase(Ease ease, float t) {
    t = clamp01(t);
    // Keeps the end exact, where the sine curves could miss 1 by rounding.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * kPi));
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            // At t = 0.5, u is -0.5 and the result is about 1.088, already past the end value.
            return 1.0f + u * u * ((s + 1.0f) * u + s);
        }
    }
    return t;
}

} // namespace engine
