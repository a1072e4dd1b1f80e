#pragma once

#include "Sound.h"

namespace synth {

// Places rendered notes on a bar-and-beat grid (4/4) in a clip exactly a
// whole number of bars long; notes that would ring past the end are cut, so
// a loop's last bar must leave room for its tails.
class Arranger {
public:
    static constexpr int kBeatsPerBar = 4;

    // `transpose` in semitones is added to every pitch given to hz().
    Arranger(double bpm, int transpose, int bars);

    double beats(double count) const { return count * beat_; }
    double hz(int pitch) const;
    void place(const Sound& note, int bar, double beat, double gain);
    const Sound& mix() const { return mix_; }

private:
    double beat_;
    int transpose_;
    Sound mix_;
};

} // namespace synth
