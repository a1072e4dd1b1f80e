/*
 * Gives a note's loudness at a moment in time: the level it would have if still held, multiplied
 * by a fade once it is let go.
 */
#include "Envelope.h"

#include <cmath>
#include <numbers>

namespace synth {

Envelope::Envelope(double attack, double decay, double sustain, double release)
    : attack_(attack), decay_(decay), sustain_(sustain), release_(release) {}

double Envelope::heldLevel(double t) const {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < attack_) {
        // Squared sine: halfway through the attack it gives 0.5, and an attack of zero never gets
        // here to divide.
        const double s = std::sin(0.5 * std::numbers::pi * t / attack_);
        return s * s;
    }
    if (decay_ <= 0.0) {
        return sustain_;
    }
    return sustain_ + (1.0 - sustain_) * std::exp(-(t - attack_) / decay_);
}

double Envelope::at(double t, double held) const {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < held) {
        return heldLevel(t);
    }
    const double r = t - held;
    if (r >= release_) {
        return 0.0;
    }
    // The held curve keeps running under the fade, which starts at 1, so letting go during the
    // attack causes no jump.
    return heldLevel(t) * (0.5 + 0.5 * std::cos(std::numbers::pi * r / release_));
}

} // namespace synth
