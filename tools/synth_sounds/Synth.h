#pragma once

#include <cstdint>

#include "Noise.h"
#include "Sound.h"

namespace synth {

// The instruments the game's clips are played on. Each call renders one
// note (or one drum hit) into a fresh clip that ends in silence; callers mix
// the notes where they belong.
class Synth {
public:
    explicit Synth(std::uint64_t seed);

    static double hz(double midiNote);

    // Struck metal: a bright, slowly fading chime.
    Sound bell(double hz, double seconds, double brightness);
    // Glockenspiel-like ping, short and high.
    Sound glock(double hz, double seconds);
    // Soft electric piano for chords.
    Sound keys(double hz, double seconds);
    // Wooden mallet, for arpeggios.
    Sound marimba(double hz);
    // Breathy round tone with a late vibrato, for calm melodies.
    Sound flute(double hz, double seconds);
    // Slow, warm chord bed.
    Sound pad(double hz, double seconds);
    // Round sine bass.
    Sound softBass(double hz, double seconds);
    // Filtered saw with a plucked filter, for bouncy bass lines.
    Sound pluckBass(double hz, double seconds);
    // Mellow square lead with vibrato.
    Sound lead(double hz, double seconds);

    Sound kick();
    Sound clap();
    Sound hat(double seconds);
    Sound shaker();

    Noise& noise() { return noise_; }

private:
    Noise noise_;
};

} // namespace synth
