#include "platform/core/Time.h"

#include <cmath>

namespace engine {

Ticks secondsToTicks(double seconds) {
    return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

} // namespace engine
