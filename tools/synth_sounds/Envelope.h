#pragma once

namespace synth {

// Attack, decay to a sustain level, release after the note is let go.
// The attack is an S-curve and the release a raised cosine that ends at
// exactly zero, so notes never start or stop with a click.
class Envelope {
public:
    // `decay` is the time constant of the fall from full level to `sustain`.
    Envelope(double attack, double decay, double sustain, double release);

    // Level at `t` seconds after the note starts, for a note held `held` seconds.
    double at(double t, double held) const;
    double length(double held) const { return held + release_; }

private:
    double heldLevel(double t) const;

    double attack_;
    double decay_;
    double sustain_;
    double release_;
};

} // namespace synth
