/*
 * Computes filter coefficients from a corner frequency and q, then runs samples through them one
 * at a time, keeping the last two inputs and outputs as state. Changing the corner leaves that
 * state alone, so a sweep carries on without a restart.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Sound.h"

namespace synth {

Biquad::Biquad(Kind kind, double hz, double q) : kind_(kind) { set(hz, q); }

void Biquad::set(double hz, double q) {
    // Staying below half the sample rate keeps w under pi, so sin(w) is positive and, for a
    // positive q, a0 stays above 1.
    hz = std::clamp(hz, 10.0, 0.45 * Sound::kRate);
    const double w = 2.0 * std::numbers::pi * hz / Sound::kRate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    switch (kind_) {
        case Kind::LowPass:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case Kind::HighPass:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        case Kind::BandPass: // peak gain 1 at the centre
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
    }
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0 * cw / a0;
    a2_ = (1.0 - alpha) / a0;
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older sample is moved first, or x1_ would be overwritten before it is saved.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

} // namespace synth
