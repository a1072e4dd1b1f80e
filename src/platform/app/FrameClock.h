#pragma once

#include "platform/core/Time.h"

namespace engine {

// Turns the frame times measured on the real clock into the steps the game's clock
// takes in a window. A frame that comes on time, within a quarter of a frame of
// when it was due, advances the clock by exactly one frame, as the headless clock
// does: a wait of whole frames then ends on the frame it ends on there, not on the
// next one because the measured frames came a fraction of a millisecond short. The
// difference is carried to the next frame, so the game's clock keeps to the real
// one within that quarter of a frame. A frame off its time (an overrun, a stall, the
// first frame) takes what the real clock owes, at most `maxStep` (the rest of a
// stall is dropped, not caught up).
class FrameClock {
public:
    explicit FrameClock(Ticks maxStep) : maxStep_(maxStep) {}

    // The step for a frame `measured` after the last one, at a frame rate whose
    // frames last `frame` (0: no frame rate, every step as measured).
    Ticks step(Ticks measured, Ticks frame);

private:
    Ticks maxStep_;
    Ticks owed_ = 0; // how far the real clock is ahead of the game's (negative: behind)
};

} // namespace engine
