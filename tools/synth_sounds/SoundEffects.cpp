/*
 * Builds each effect from nothing, either computing a clip sample by sample or layering Synth
 * notes into it, and some end with a Reverb pass. Each function makes its own Synth with a fixed
 * seed, so effects share no state and can be called in any order. Within one effect the noise
 * comes from a single stream, so adding, dropping or reordering a draw changes everything random
 * after it. Notes and reverb are cut at the end of the clip, so a longer or later note may need a
 * longer clip.
 */
#include "SoundEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Biquad.h"
#include "Envelope.h"
#include "Reverb.h"
#include "Synth.h"

namespace synth::effects {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDt = 1.0 / Sound::kRate;

double timeOf(std::size_t i) { return static_cast<double>(i) * kDt; }

// Keeps an accumulated phase in [0, 1), counted in cycles. Sounds with a gliding pitch add f * kDt
// per sample, because sin(2 pi f t) with a changing f would give the wrong pitch.
double wrap(double phase) { return phase - std::floor(phase); }

// A soft lift at the very start of a hit, so even percussive sounds begin
// at zero.
double onset(double t, double seconds) { return std::min(1.0, t / seconds); }

} // namespace

Sound click() {
    Sound out(0.07);
    Synth synth(0xC11C);
    Biquad high(Biquad::Kind::HighPass, 2500.0, 0.7);
    Biquad low(Biquad::Kind::LowPass, 7000.0, 0.7);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double f = 900.0 + 700.0 * std::exp(-t / 0.01);
        phase = wrap(phase + f * kDt);
        const double pop = std::sin(kTwoPi * phase) * std::exp(-t / 0.012);
        const double body = 0.35 * std::sin(kTwoPi * 620.0 * t) * std::exp(-t / 0.018);
        const double tick = 0.3 * high.process(synth.noise().next()) * std::exp(-t / 0.0015);
        // The onset comes after the filter, so the first sample is exactly zero; the lift takes
        // about 31 samples.
        out[i] = low.process(pop + body + tick) * onset(t, 0.0007);
    }
    return out;
}

Sound win() {
    Synth synth(0x5117);
    Sound out(2.1);
    // C major, rising in triplet-ish steps to the top C.
    const std::array<double, 3> run{72, 76, 79};
    const double step = 0.115;
    for (std::size_t k = 0; k < run.size(); ++k) {
        const double at = step * static_cast<double>(k);
        out.mix(synth.lead(Synth::hz(run[k]), step * 0.8), at, 0.45);
        out.mix(synth.keys(Synth::hz(run[k]), step * 0.8), at, 0.3);
    }
    // The chord lands one step after the last run note, at 0.345 s. The pad is the longest layer:
    // 0.8 s plus its 0.6 s release ends near 1.75 s, leaving about 0.35 s of the 2.1 s clip for
    // the reverb.
    const double top = step * 3.0;
    out.mix(synth.lead(Synth::hz(84), 0.9), top, 0.5);
    for (double note : {60.0, 64.0, 67.0, 72.0}) {
        out.mix(synth.keys(Synth::hz(note), 1.0), top, 0.22);
        out.mix(synth.pad(Synth::hz(note), 0.8), top, 0.12);
    }
    out.mix(synth.softBass(Synth::hz(48), 0.9), top, 0.4);
    // Sparkles over the held chord.
    const std::array<double, 4> sparkle{91, 96, 100, 103};
    for (std::size_t k = 0; k < sparkle.size(); ++k) {
        out.mix(synth.glock(Synth::hz(sparkle[k]), 0.5), top + 0.05 + 0.06 * static_cast<double>(k), 0.12);
    }
    Reverb(0.75, 0.4, 0.25).apply(out);
    return out;
}

Sound lose() {
    Synth synth(0x10E5);
    Noise& noise = synth.noise();
    Sound out(0.6);

    // Shell bits: short grains of noise, densest at the start, through a
    // band that falls as the shell gives way.
    std::array<double, 16> grainAt{};
    std::array<double, 16> grainLen{};
    std::array<double, 16> grainGain{};
    for (std::size_t g = 0; g < grainAt.size(); ++g) {
        const double u = (noise.next() + 1.0) * 0.5;
        // Squaring u crowds the grains towards the start: u = 0.5 lands at 0.0325 s, not 0.065 s.
        grainAt[g] = 0.13 * u * u;
        grainLen[g] = noise.uniform(0.003, 0.012);
        grainGain[g] = noise.uniform(0.4, 1.0) * (1.0 - grainAt[g] / 0.16);
    }
    // The first grain is pinned to time zero at full gain so the crack starts with the clip,
    // whatever the draws gave.
    grainAt[0] = 0.0;
    grainGain[0] = 1.0;
    Biquad band(Biquad::Kind::BandPass, 3500.0, 1.1);
    Biquad crunchLow(Biquad::Kind::LowPass, 6000.0, 0.7);
    double thudPhase = 0.0;
    double oopsPhase = 0.0;
    const Envelope oopsEnv(0.025, 0.5, 0.3, 0.12);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // The band moves in steps of 16 samples, about 0.36 ms, fine enough against its 50 ms fall
        // from 3850 Hz towards 650 Hz.
        if (i % 16 == 0) {
            band.set(650.0 + 3200.0 * std::exp(-t / 0.05), 1.1);
        }
        double grains = 0.0;
        for (std::size_t g = 0; g < grainAt.size(); ++g) {
            const double d = t - grainAt[g];
            if (d >= 0.0 && d < grainLen[g] * 4.0) {
                grains += grainGain[g] * std::exp(-d / grainLen[g]) * onset(d, 0.0005);
            }
        }
        // One noise stream feeds all the grains; their summed envelope only sets its level, so
        // overlapping grains add in loudness.
        const double crunch = crunchLow.process(band.process(noise.next())) * grains * 2.2;

        const double thudHz = 95.0 + 110.0 * std::exp(-t / 0.025);
        thudPhase = wrap(thudPhase + thudHz * kDt);
        const double thud = 0.45 * std::sin(kTwoPi * thudPhase) * std::exp(-t / 0.05) * onset(t, 0.001);

        // The falling "oops", a soft tone sliding down a fifth.
        const double ot = t - 0.07;
        double oops = 0.0;
        if (ot >= 0.0) {
            // Seven semitones below 330 Hz is about 220 Hz, reached after 0.3 s; the min holds the
            // pitch there.
            const double f = 330.0 * std::pow(2.0, -7.0 / 12.0 * std::min(1.0, ot / 0.3));
            oopsPhase = wrap(oopsPhase + f * kDt);
            oops =
                0.28 * (std::sin(kTwoPi * oopsPhase) + 0.3 * std::sin(2.0 * kTwoPi * oopsPhase)) * oopsEnv.at(ot, 0.38);
        }
        out[i] = crunch + thud + oops;
    }
    Reverb(0.4, 0.5, 0.12).apply(out);
    return out;
}

Sound leave() {
    Synth synth(0x1EAF);
    Sound out(0.8);
    const std::array<double, 3> notes{79, 76, 72};
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const double at = 0.09 * static_cast<double>(k);
        out.mix(synth.marimba(Synth::hz(notes[k])), at, 0.5);
        out.mix(synth.keys(Synth::hz(notes[k]), 0.12), at, 0.25);
    }
    // A soft whoosh falling away underneath.
    Sound whoosh(0.42);
    Biquad band(Biquad::Kind::BandPass, 3000.0, 1.4);
    // The 0.34 s hold passed to at() and the 0.08 s release add up to the whoosh's 0.42 s, so it
    // closes as its clip ends.
    const Envelope env(0.06, 0.15, 0.0, 0.08);
    for (std::size_t i = 0; i < whoosh.size(); ++i) {
        const double t = timeOf(i);
        if (i % 16 == 0) {
            band.set(400.0 + 2600.0 * std::exp(-t / 0.12), 1.4);
        }
        whoosh[i] = band.process(synth.noise().next()) * env.at(t, 0.34);
    }
    out.mix(whoosh, 0.0, 0.35);
    Reverb(0.6, 0.4, 0.2).apply(out);
    return out;
}

Sound pause() {
    Synth synth(0xFA05);
    Sound out(1.0);
    out.mix(synth.bell(Synth::hz(81), 0.85, 1.2), 0.0, 0.5);
    out.mix(synth.bell(Synth::hz(76), 0.85, 1.2), 0.14, 0.5);
    out.mix(synth.glock(Synth::hz(88), 0.4), 0.0, 0.08);
    Reverb(0.6, 0.5, 0.18).apply(out);
    return out;
}

Sound bounce() {
    Synth synth(0xB0B0);
    Sound out(0.26);
    double phase = 0.0;
    const Envelope amp(0.003, 0.07, 0.0, 0.04);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // The spring's pitch rises and wobbles as it settles.
        const double wobble = 1.0 + 0.03 * std::sin(kTwoPi * 17.0 * t) * std::exp(-t / 0.12);
        // Without the wobble the pitch climbs from 320 Hz towards 580 Hz, most of the way within
        // 0.1 s.
        const double f = (320.0 + 260.0 * (1.0 - std::exp(-t / 0.045))) * wobble;
        phase = wrap(phase + f * kDt);
        const double boing =
            std::sin(kTwoPi * phase) + 0.25 * std::sin(2.0 * kTwoPi * phase) + 0.08 * std::sin(3.0 * kTwoPi * phase);
        // The light tap of the shell on the metal.
        const double tap = 0.22 * std::sin(kTwoPi * 1250.0 * t) * std::exp(-t / 0.008) * onset(t, 0.0005);
        out[i] = boing * amp.at(t, 0.2) + tap;
    }
    return out;
}

Sound particle() {
    Synth synth(0x5A7C);
    Sound out(1.1);
    // C major pentatonic, climbing.
    const std::array<double, 7> run{84, 86, 88, 91, 93, 96, 100};
    for (std::size_t k = 0; k < run.size(); ++k) {
        const double at = 0.045 * static_cast<double>(k);
        const double gain = 0.3 + 0.04 * static_cast<double>(k);
        out.mix(synth.glock(Synth::hz(run[k]), 0.55), at, gain);
    }
    // Faint twinkles scattered over the tail.
    Noise& noise = synth.noise();
    for (int k = 0; k < 9; ++k) {
        const double at = noise.uniform(0.15, 0.6);
        // Rounding gives 0 to 4, so the notes are 96, 98, 100, 102 or 104; the two ends come up
        // half as often as the others.
        const double note = 96.0 + std::round(noise.uniform(0.0, 4.0)) * 2.0;
        out.mix(synth.glock(Synth::hz(note), 0.25), at, noise.uniform(0.05, 0.1));
    }
    Reverb(0.8, 0.3, 0.3).apply(out);
    return out;
}

Sound wohoo() {
    // A small crowd of cartoon voices: a buzzing source shaped by three vocal
    // formants that move from "oh" in "wo" to "oo" in "hoo".
    Synth synth(0x3008);
    Noise& noise = synth.noise();
    Sound out(0.9);
    struct Voice {
        double pitch;
        double delay;
        double gain;
    };
    // Small offsets in pitch and timing turn one voice into a crowd. The latest starts at 0.024 s
    // and lasts 0.86 s, ending inside the 0.9 s clip.
    const std::array<Voice, 3> voices{{{1.0, 0.0, 1.0}, {1.012, 0.012, 0.7}, {0.991, 0.024, 0.6}}};
    for (const Voice& voice : voices) {
        Biquad f1(Biquad::Kind::BandPass, 300.0, 2.5);
        Biquad f2(Biquad::Kind::BandPass, 800.0, 5.0);
        Biquad f3(Biquad::Kind::BandPass, 2300.0, 10.0);
        Biquad air(Biquad::Kind::LowPass, 5000.0, 0.7);
        double phase = 0.0;
        Sound one(0.86);
        for (std::size_t i = 0; i < one.size(); ++i) {
            const double t = timeOf(i);
            // Pitch: "wo" rises a little; "hoo" jumps up and curls up further.
            double f0 = 0.0;
            double form1 = 0.0;
            double form2 = 0.0;
            double voiced = 0.0;
            double breath = 0.0;
            if (t < 0.24) {
                const double u = t / 0.24;
                f0 = 300.0 + 80.0 * u;
                form1 = 300.0 + 200.0 * std::min(1.0, u * 2.5);
                form2 = 600.0 + 250.0 * std::min(1.0, u * 2.5);
                // In the first syllable u runs from 0 to 1 over 0.24 s. The formants arrive at u =
                // 0.4, and from u = 0.8 the voicing sinks to 0.2.
                voiced = std::min(1.0, t / 0.05) * (u > 0.8 ? 1.0 - (u - 0.8) / 0.2 * 0.8 : 1.0);
            } else {
                const double u = (t - 0.24) / 0.6;
                // The pitch leaps from 380 Hz to 440 Hz and heads for 620 Hz, while the squared
                // term has taken off 40 Hz by u = 1.
                f0 = 440.0 + 180.0 * (1.0 - std::exp(-(t - 0.24) / 0.06)) - 40.0 * u * u;
                f0 *= 1.0 + 0.015 * std::sin(kTwoPi * 6.0 * t) * std::min(1.0, std::max(0.0, (t - 0.4) / 0.1));
                form1 = 340.0;
                form2 = 820.0;
                const double rise = std::min(1.0, (t - 0.27) / 0.04);
                // The floor of 0.2 matches the level the first syllable ended on, so the join has
                // no step. The cubic fall reaches zero at u = 1, at 0.84 s, and the outer max
                // keeps it from going negative over the last 0.02 s.
                voiced = std::max(0.2, rise) * std::max(0.0, 1.0 - std::pow(std::max(0.0, u), 3.0));
                // A burst of breath that starts at 0.5 and is gone by 0.3 s makes the "h".
                breath = t < 0.3 ? 0.5 * (1.0 - (t - 0.24) / 0.06) : 0.0;
            }
            f0 *= voice.pitch;
            if (i % 16 == 0) {
                f1.set(form1, 2.5);
                f2.set(form2, 5.0);
            }
            const double step = f0 * kDt;
            phase = wrap(phase + step);
            // A soft glottal buzz: a few harmonics falling off quickly.
            double buzz = 0.0;
            // Harmonics stop near 6 kHz: 20 at 300 Hz, 10 at 600 Hz. Each h is whole, so wrapping
            // the phase does not break them.
            const int harmonics = std::min(40, static_cast<int>(6000.0 / f0));
            for (int h = 1; h <= harmonics; ++h) {
                buzz += std::sin(kTwoPi * phase * h) / (h * std::sqrt(static_cast<double>(h)));
            }
            // The noise is drawn even when breath is zero, so the branches above do not shift the
            // random sequence.
            const double source = buzz * voiced + noise.next() * breath;
            const double shaped =
                f1.process(source) + f2.process(source) * 0.6 + f3.process(source) * 0.25 + source * 0.05;
            one[i] = air.process(shaped);
        }
        one.fadeOut(0.05);
        out.mix(one, voice.delay, voice.gain);
    }
    Reverb(0.55, 0.4, 0.15).apply(out);
    return out;
}

Sound waterSplash() {
    Synth synth(0x5B1A);
    Noise& noise = synth.noise();
    Sound out(1.0);
    Biquad low(Biquad::Kind::LowPass, 7000.0, 0.8);
    Biquad high(Biquad::Kind::HighPass, 180.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        if (i % 16 == 0) {
            low.set(900.0 + 6500.0 * std::exp(-t / 0.15), 0.8);
        }
        const double env = (std::exp(-t / 0.09) + 0.25 * std::exp(-t / 0.3)) * onset(t, 0.006);
        out[i] = high.process(low.process(noise.next())) * env;
    }
    // Bubbles: little rising chirps as the air comes back up.
    for (int k = 0; k < 12; ++k) {
        // The power of 1.5 favours early bubbles. Starts run from 0.04 to 0.59 s, so the 1 - at
        // factor below stays positive.
        const double at = 0.04 + 0.55 * std::pow((noise.next() + 1.0) * 0.5, 1.5);
        const double base = noise.uniform(500.0, 1400.0);
        const double len = noise.uniform(0.03, 0.07);
        Sound bubble(len);
        double phase = 0.0;
        for (std::size_t i = 0; i < bubble.size(); ++i) {
            const double t = timeOf(i);
            const double f = base * (1.0 + 1.2 * t / len);
            phase = wrap(phase + f * kDt);
            // The half sine is zero at both ends of the bubble, so it needs no separate fade.
            const double env = std::sin(std::numbers::pi * t / len) * std::exp(-t / (len * 0.5));
            bubble[i] = std::sin(kTwoPi * phase) * env;
        }
        out.mix(bubble, at, noise.uniform(0.15, 0.35) * (1.0 - at));
    }
    Reverb(0.35, 0.5, 0.15).apply(out);
    return out;
}

Sound hit() {
    Synth synth(0x7111);
    Sound out(0.12);
    Biquad body(Biquad::Kind::BandPass, 820.0, 3.0);
    Biquad grit(Biquad::Kind::HighPass, 1800.0, 0.7);
    // The tone in this loop uses a closed form for its phase, the integral of 260 + 900 exp(-t /
    // 0.02) Hz, so it falls from 1160 Hz towards 260 Hz without an accumulator.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // A wooden knock: a falling low tone, a hollow resonance and a click.
        const double tone =
            std::sin(kTwoPi * (260.0 * t + 900.0 * 0.02 * (1.0 - std::exp(-t / 0.02)))) * std::exp(-t / 0.03);
        const double wood = 0.8 * body.process(synth.noise().next()) * std::exp(-t / 0.025);
        const double click = 0.25 * grit.process(synth.noise().next()) * std::exp(-t / 0.002);
        out[i] = (tone + wood + click) * onset(t, 0.0006);
    }
    return out;
}

Sound flip() {
    Synth synth(0xF11B);
    Sound out(0.16);
    Biquad swish(Biquad::Kind::BandPass, 700.0, 1.2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // Air pushed aside, rising and gone in a tenth of a second.
        const double air = swish.process(synth.noise().next()) * std::sin(std::numbers::pi * std::min(1.0, t / 0.1));
        // The clack begins at 85 ms with its own time origin, so its sine starts at zero, and it
        // overlaps the last 15 ms of the swish.
        const double clack =
            t > 0.085 ? 0.5 * std::sin(kTwoPi * 520.0 * (t - 0.085)) * std::exp(-(t - 0.085) / 0.012) : 0.0;
        out[i] = 0.8 * air + clack;
    }
    return out;
}

Sound drop() {
    Synth synth(0xD209);
    Sound out(0.35);
    double phase = 0.0;
    Biquad soft(Biquad::Kind::LowPass, 1200.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // The fingers open (a soft puff), then a short whistle falls away with the egg.
        const double puff = soft.process(synth.noise().next()) * std::exp(-t / 0.03) * onset(t, 0.002);
        // The whistle starts at 1800 Hz and has come down to about 745 Hz when the clip ends at
        // 0.35 s.
        const double f = 1400.0 * std::exp(-t / 0.25) + 400.0;
        phase = wrap(phase + f * kDt);
        const double whistle = 0.35 * std::sin(kTwoPi * phase) * std::min(1.0, t / 0.03) * std::exp(-t / 0.12);
        out[i] = 0.9 * puff + whistle;
    }
    return out;
}

Sound land() {
    Synth synth(0x1A2D);
    Sound out(0.7);
    Biquad thump(Biquad::Kind::LowPass, 300.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double low = thump.process(synth.noise().next()) * std::exp(-t / 0.04) * onset(t, 0.001);
        // The upper partials are not whole multiples of 660 Hz, which gives a metallic ring; it
        // decays over 0.22 s and outlasts the 0.04 s thump.
        const double ring = (std::sin(kTwoPi * 660.0 * t) + 0.5 * std::sin(kTwoPi * 1583.0 * t) +
                             0.25 * std::sin(kTwoPi * 2410.0 * t)) *
                            std::exp(-t / 0.22) * onset(t, 0.002);
        out[i] = 1.4 * low + 0.3 * ring;
    }
    Reverb(0.4, 0.3, 0.2).apply(out);
    return out;
}

} // namespace synth::effects
