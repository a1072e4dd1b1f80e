#include "platform/app/FrameClock.h"

#include <algorithm>

namespace engine {

Ticks FrameClock::step(Ticks measured, Ticks frame) {
    owed_ += std::max<Ticks>(measured, 0);
    const Ticks late = owed_ - frame;
    if (frame > 0 && late <= frame / 4 && late >= -frame / 4) {
        owed_ -= frame;
        return frame;
    }
    // The game's clock ahead of the real one waits for it.
    if (owed_ <= 0) return 0;
    const Ticks given = std::min(owed_, maxStep_);
    owed_ = 0;
    return given;
}

} // namespace engine
