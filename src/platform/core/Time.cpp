/*
 * Converts seconds to the nearest whole tick within the clock's range.
 */
#include "platform/core/Time.h"

#include <cmath>

namespace engine {

Ticks secondsToTicks(double seconds) {
    // The negated test also catches NaN, which becomes 0.
    if (!(seconds > -kMaxClockSeconds)) return seconds < 0 ? -kMaxClockTicks : 0;
    if (seconds > kMaxClockSeconds) return kMaxClockTicks;
    return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

} // namespace engine
