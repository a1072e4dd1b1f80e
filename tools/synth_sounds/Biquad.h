#pragma once

namespace synth {

// Second-order filter (the usual audio-cookbook shapes). Its corner can be
// moved while it runs, for sweeps.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    Biquad(Kind kind, double hz, double q);

    void set(double hz, double q);
    double process(double x);

private:
    Kind kind_;
    double b0_ = 0.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

} // namespace synth
