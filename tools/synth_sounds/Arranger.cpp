/*
 * Turns bar and beat into seconds before mixing: at 120 bpm, bar 2, beat 1 is 9 beats in, so 4.5
 * s.
 */
#include "Arranger.h"

#include "Synth.h"

namespace synth {

// beat_ must stay declared before mix_, whose length is computed from it.
Arranger::Arranger(double bpm, int transpose, int bars)
    : beat_(60.0 / bpm), transpose_(transpose), mix_(bars * kBeatsPerBar * beat_) {}

double Arranger::hz(int pitch) const { return Synth::hz(pitch + transpose_); }

void Arranger::place(const Sound& note, int bar, double beat, double gain) {
    mix_.mix(note, beats(bar * kBeatsPerBar + beat), gain);
}

} // namespace synth
