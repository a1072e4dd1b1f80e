#pragma once

#include "Sound.h"

namespace synth {

// A small room: eight damped comb filters in parallel, then four all-pass
// filters in series. Adds the wet signal on top of the dry one.
class Reverb {
public:
    // `room` 0..1 sets the tail length, `damping` 0..1 how dull the tail is,
    // `wet` the level of the tail against the dry sound.
    Reverb(double room, double damping, double wet);

    void apply(Sound& sound) const;

private:
    double feedback_;
    double damping_;
    double wet_;
};

} // namespace synth
