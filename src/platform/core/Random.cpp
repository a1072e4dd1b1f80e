#include "platform/core/Random.h"

namespace engine {

float Random::value() {
    // 24 random bits give every float in [0, 1) on a regular grid.
    return static_cast<float>(gen_() >> 40) / 16777216.0f;
}

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(gen_() % span));
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    const float t = static_cast<float>(gen_() >> 40) / 16777215.0f; // inclusive of 1
    return min + (max - min) * t;
}

} // namespace engine
