/*
 * Renders single notes and drum strikes as new clips: sines, band-limited waves or noise, filtered
 * where needed, times an envelope. keys, flute, pad, softBass, pluckBass and lead return clips
 * longer than the seconds asked for, since their release is added after the hold; bell and glock
 * fit theirs inside. flute, clap, hat and shaker draw on the shared noise_, so their samples
 * depend on what was drawn before; the other voices give the same samples for the same arguments.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Biquad.h"
#include "Envelope.h"

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDt = 1.0 / Sound::kRate;
constexpr double kHighest = 16000.0; // no partial above this

// Smooths the jump of a naive saw or square (polynomial band-limited step).
double blep(double phase, double step) {
    // Just after the wrap the result is -(1 - t)^2, from -1 up to 0; just before it, (1 + t)^2
    // climbs from 0 to 1. The step is the phase gain per sample and must stay below 0.5, or the
    // two zones overlap.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The saw drops from 1 to -1 at the wrap, so the correction is subtracted and both sides meet at
// 0.
double saw(double phase, double step) { return 2.0 * phase - 1.0 - blep(phase, step); }

double square(double phase, double step) {
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += blep(phase, step);
    // The falling edge sits at 0.5; shifting by half a cycle moves it to the wrap, where blep can
    // smooth it, with the opposite sign.
    double shifted = phase + 0.5;
    shifted -= std::floor(shifted);
    v -= blep(shifted, step);
    return v;
}

double wrap(double phase) { return phase - std::floor(phase); }

} // namespace

Synth::Synth(std::uint64_t seed) : noise_(seed) {}

// Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880 Hz, and fractions are allowed.
double Synth::hz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

Sound Synth::bell(double hz, double seconds, double brightness) {
    // Two-operator FM with an inharmonic ratio; the brightness fades faster
    // than the tone, as a real bell's does.
    Sound out(seconds);
    const double ratio = 1.4;
    const Envelope amp(0.002, seconds * 0.3, 0.0, 0.02);
    // The 0.02 s release lies inside the clip, so seconds must be larger than that.
    const double held = seconds - 0.02;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double index = brightness * std::exp(-t / (seconds * 0.15));
        const double mod = std::sin(kTwoPi * hz * ratio * t);
        const double v = std::sin(kTwoPi * hz * t + index * mod);
        out[i] = v * amp.at(t, held);
    }
    return out;
}

Sound Synth::glock(double hz, double seconds) {
    Sound out(seconds);
    const Envelope amp(0.001, seconds * 0.28, 0.0, 0.02);
    const double held = seconds - 0.02;
    // Upper partials that would not fit below the top of the band are left
    // out rather than folding back as stray tones.
    const double second = hz * 2.76 < kHighest ? 0.25 : 0.0;
    // At 3136 Hz, note 103, the 2.76 partial at about 8655 Hz stays but the 5.4 one at about 16934
    // Hz is left out.
    const double third = hz * 5.4 < kHighest ? 0.1 : 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double v = std::sin(kTwoPi * hz * t) + second * std::exp(-t / 0.04) * std::sin(kTwoPi * hz * 2.76 * t) +
                         third * std::exp(-t / 0.02) * std::sin(kTwoPi * hz * 5.4 * t);
        out[i] = v * amp.at(t, held);
    }
    return out;
}

Sound Synth::keys(double hz, double seconds) {
    const double release = 0.25;
    Sound out(seconds + release);
    const Envelope amp(0.006, 0.9, 0.25, release);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double index = 0.4 + 1.2 * std::exp(-t / 0.12);
        // The modulator runs at the note's own frequency, so the overtones stay harmonic, unlike
        // the bell's; the index falls from 1.6 towards 0.4 and the tone mellows.
        const double mod = std::sin(kTwoPi * hz * t);
        const double v =
            std::sin(kTwoPi * hz * t + index * mod) + 0.15 * std::exp(-t / 0.05) * std::sin(kTwoPi * hz * 7.0 * t);
        out[i] = v * amp.at(t, seconds);
    }
    return out;
}

Sound Synth::marimba(double hz) {
    const double seconds = 0.6;
    Sound out(seconds);
    const Envelope amp(0.002, 0.16, 0.0, 0.05);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The two upper partials fade with time constants of 30 and 15 ms, leaving a nearly plain
        // sine after the knock.
        const double v = std::sin(kTwoPi * hz * t) + 0.35 * std::exp(-t / 0.03) * std::sin(kTwoPi * hz * 3.93 * t) +
                         0.12 * std::exp(-t / 0.015) * std::sin(kTwoPi * hz * 9.0 * t);
        out[i] = v * amp.at(t, seconds - 0.05);
    }
    return out;
}

Sound Synth::flute(double hz, double seconds) {
    const double release = 0.12;
    Sound out(seconds + release);
    const Envelope amp(0.05, 0.4, 0.75, release);
    Biquad breath(Biquad::Kind::BandPass, hz * 2.0, 1.5);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // Vibrato waits 0.18 s and is full by 0.43 s, so short notes stay straight.
        const double vibratoDepth = 0.006 * std::min(1.0, std::max(0.0, (t - 0.18) / 0.25));
        const double f = hz * (1.0 + vibratoDepth * std::sin(kTwoPi * 5.2 * t));
        phase = wrap(phase + f * kDt);
        const double tone =
            std::sin(kTwoPi * phase) + 0.18 * std::sin(2.0 * kTwoPi * phase) + 0.06 * std::sin(3.0 * kTwoPi * phase);
        const double air = breath.process(noise_.next()) * 0.25;
        out[i] = (tone + air) * amp.at(t, seconds);
    }
    return out;
}

Sound Synth::pad(double hz, double seconds) {
    const double release = 0.6;
    Sound out(seconds + release);
    const Envelope amp(0.35, 1.0, 0.8, release);
    Biquad low(Biquad::Kind::LowPass, 1400.0, 0.6);
    // Detuning by 0.4 percent makes slow beats, about 1 Hz between neighbours at 262 Hz.
    const double detune[3] = {0.996, 1.0, 1.004};
    // The saws start at different phases so their jumps do not coincide at the start.
    double phases[3] = {0.0, 0.33, 0.67};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        double v = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double step = hz * detune[k] * kDt;
            phases[k] = wrap(phases[k] + step);
            v += saw(phases[k], step);
        }
        out[i] = low.process(v / 3.0) * amp.at(t, seconds);
    }
    return out;
}

Sound Synth::softBass(double hz, double seconds) {
    const double release = 0.08;
    Sound out(seconds + release);
    const Envelope amp(0.012, 0.5, 0.6, release);
    // The pitch is fixed, so the phase can come straight from t and no accumulator is needed.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double v =
            std::sin(kTwoPi * hz * t) + 0.2 * std::sin(2.0 * kTwoPi * hz * t) + 0.05 * std::sin(3.0 * kTwoPi * hz * t);
        out[i] = v * amp.at(t, seconds);
    }
    return out;
}

Sound Synth::pluckBass(double hz, double seconds) {
    const double release = 0.05;
    Sound out(seconds + release);
    const Envelope amp(0.004, 0.25, 0.5, release);
    Biquad low(Biquad::Kind::LowPass, 1200.0, 0.9);
    double phase = 0.0;
    const double step = hz * kDt;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        if (i % 32 == 0) {
            // The cutoff closes from 1750 Hz towards 250 Hz, giving the pluck; it is refreshed
            // every 32 samples, about 0.7 ms.
            low.set(250.0 + 1500.0 * std::exp(-t / 0.06), 0.9);
        }
        phase = wrap(phase + step);
        const double v = 0.6 * saw(phase, step) + 0.6 * std::sin(kTwoPi * phase);
        out[i] = low.process(v) * amp.at(t, seconds);
    }
    return out;
}

Sound Synth::lead(double hz, double seconds) {
    const double release = 0.06;
    Sound out(seconds + release);
    const Envelope amp(0.008, 0.3, 0.7, release);
    Biquad low(Biquad::Kind::LowPass, 2600.0, 0.7);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double vibratoDepth = 0.005 * std::min(1.0, std::max(0.0, (t - 0.15) / 0.2));
        const double f = hz * (1.0 + vibratoDepth * std::sin(kTwoPi * 5.5 * t));
        // The step follows the vibrato, since square needs the current phase gain to size its
        // smoothing.
        const double step = f * kDt;
        phase = wrap(phase + step);
        const double v = 0.55 * square(phase, step) + 0.45 * std::sin(kTwoPi * phase);
        out[i] = low.process(v) * amp.at(t, seconds);
    }
    return out;
}

Sound Synth::kick() {
    Sound out(0.32);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The pitch falls from 158 Hz towards 48 Hz, which gives the drum its thump.
        const double f = 48.0 + 110.0 * std::exp(-t / 0.03);
        phase = wrap(phase + f * kDt);
        const double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.09);
        const double click = std::sin(kTwoPi * 1800.0 * t) * std::exp(-t / 0.002) * 0.15;
        // The last 40 ms follow a half cosine to zero, because the exponential decay alone would
        // still leave a small step.
        const double fade = t > 0.28 ? 0.5 + 0.5 * std::cos(std::numbers::pi * (t - 0.28) / 0.04) : 1.0;
        const double attack = std::min(1.0, t / 0.001);
        out[i] = (body + click) * fade * attack;
    }
    return out;
}

Sound Synth::clap() {
    Sound out(0.25);
    Biquad band(Biquad::Kind::BandPass, 1400.0, 0.9);
    Biquad high(Biquad::Kind::HighPass, 500.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // A few quick bursts, then the tail: what makes a clap sound like hands.
        double env = std::exp(-t / 0.06);
        for (double burst : {0.0, 0.008, 0.017}) {
            if (t >= burst && t < burst + 0.008) {
                // Taking the larger value, not the sum, lifts the envelope back to 1 at each
                // burst, for example from about 0.75 at 17 ms, and never past it.
                env = std::max(env, std::exp(-(t - burst) / 0.003));
            }
        }
        const double fade = t > 0.2 ? 0.5 + 0.5 * std::cos(std::numbers::pi * (t - 0.2) / 0.05) : 1.0;
        const double attack = std::min(1.0, t / 0.0005);
        out[i] = high.process(band.process(noise_.next())) * env * fade * attack;
    }
    return out;
}

Sound Synth::hat(double seconds) {
    Sound out(seconds);
    Biquad high(Biquad::Kind::HighPass, 7000.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double env = std::exp(-t / (seconds * 0.25)) * std::min(1.0, t / 0.0005);
        // This fade spans the whole clip, so any length ends near zero, while the decay above
        // scales with it.
        const double fade = 0.5 + 0.5 * std::cos(std::numbers::pi * t / seconds);
        out[i] = high.process(noise_.next()) * env * fade;
    }
    return out;
}

Sound Synth::shaker() {
    Sound out(0.09);
    Biquad high(Biquad::Kind::HighPass, 5000.0, 0.7);
    // A slow 20 ms attack gives the shake its swell, and the 0.06 s hold plus 0.03 s release fill
    // the 0.09 s clip.
    const Envelope amp(0.02, 0.02, 0.0, 0.03);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        out[i] = high.process(noise_.next()) * amp.at(t, 0.06);
    }
    return out;
}

} // namespace synth
