#include "MusicTracks.h"

#include <array>
#include <vector>

#include "Arranger.h"
#include "Reverb.h"
#include "Synth.h"

namespace synth::music {

namespace {

constexpr int kBars = 8;

// One note of a part: where it starts (in beats from the start of its bar),
// how long it is held (beats) and its pitch before transposing.
struct Note {
    int bar;
    double beat;
    double length;
    int pitch;
};

struct Chord {
    int bassRoot;               // low root, octave 2
    std::array<int, 4> voicing; // around middle C
};

} // namespace

Sound mainTheme() {
    // Eight bars in F major at an easy walking pace: a warm pad, a mallet
    // arpeggio, a round bass, a breathy melody and a whisper of shaker.
    Synth synth(0xB6A1);
    Arranger song(126.0, 5, kBars);

    const std::array<Chord, kBars> chords{{
        {36, {60, 64, 67, 71}}, // C maj7
        {40, {59, 64, 67, 71}}, // E min
        {33, {57, 60, 64, 67}}, // A min7
        {29, {57, 60, 65, 69}}, // F
        {36, {60, 64, 67, 71}}, // C maj7
        {33, {57, 60, 64, 67}}, // A min7
        {38, {57, 60, 62, 65}}, // D min7
        {31, {55, 59, 62, 65}}, // G7, leading home to the top
    }};
    const std::vector<Note> melody{
        {0, 0.0, 0.9, 67},  {0, 1.0, 0.9, 72},  {0, 2.0, 1.4, 76},  {0, 3.5, 0.45, 74}, {1, 0.0, 0.9, 76},
        {1, 1.0, 0.9, 79},  {1, 2.0, 1.9, 71},  {2, 0.0, 0.9, 69},  {2, 1.0, 0.9, 72},  {2, 2.0, 0.9, 76},
        {2, 3.0, 0.45, 74}, {2, 3.5, 0.45, 72}, {3, 0.0, 2.9, 69},  {3, 3.0, 0.9, 67},  {4, 0.0, 0.9, 67},
        {4, 1.0, 0.9, 72},  {4, 2.0, 1.4, 76},  {4, 3.5, 0.45, 79}, {5, 0.0, 1.4, 81},  {5, 1.5, 0.45, 79},
        {5, 2.0, 0.9, 76},  {5, 3.0, 0.9, 72},  {6, 0.0, 0.9, 74},  {6, 1.0, 0.9, 77},  {6, 2.0, 0.9, 76},
        {6, 3.0, 0.9, 74},  {7, 0.0, 1.4, 74},  {7, 1.5, 0.45, 72}, {7, 2.0, 0.8, 71},
    };
    const std::array<int, 8> arpeggio{0, 1, 2, 3, 2, 1, 2, 3};

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chords[static_cast<std::size_t>(bar)];
        const bool last = bar == kBars - 1;
        // The last bar thins out after its third beat so every tail has died
        // away by the loop point.
        const double padBeats = last ? 2.5 : 3.9;
        for (int tone : chord.voicing) {
            song.place(synth.pad(song.hz(tone), song.beats(padBeats)), bar, 0.0, 0.07);
        }
        song.place(synth.softBass(song.hz(chord.bassRoot), song.beats(1.8)), bar, 0.0, 0.42);
        song.place(synth.softBass(song.hz(chord.bassRoot + 7), song.beats(last ? 0.75 : 1.4)), bar, 2.0, 0.34);
        const int eighths = last ? 6 : 8;
        for (int e = 0; e < eighths; ++e) {
            const int tone = chord.voicing[static_cast<std::size_t>(arpeggio[static_cast<std::size_t>(e)])];
            const double accent = e % 2 == 0 ? 1.0 : 0.75;
            song.place(synth.marimba(song.hz(tone)), bar, e * 0.5, 0.22 * accent);
            if (e % 2 == 1) {
                song.place(synth.shaker(), bar, e * 0.5, 0.05);
            }
        }
    }
    for (const Note& note : melody) {
        song.place(synth.flute(song.hz(note.pitch), song.beats(note.length)), note.bar, note.beat, 0.3);
    }

    Sound out = song.mix();
    Reverb(0.8, 0.45, 0.22).apply(out);
    return out;
}

Sound bonusTheme() {
    // Eight bars in D major, quick: four-on-the-floor drums, an octave-jumping
    // bass, off-beat chord stabs and a bright lead doubled by a glockenspiel.
    Synth synth(0xB0B5);
    Arranger song(150.0, 2, kBars);

    const std::array<Chord, kBars> chords{{
        {36, {60, 64, 67, 72}}, // C
        {43, {59, 62, 67, 71}}, // G
        {45, {60, 64, 69, 72}}, // A min
        {41, {60, 65, 69, 72}}, // F
        {36, {60, 64, 67, 72}}, // C
        {43, {59, 62, 67, 71}}, // G
        {41, {60, 65, 69, 72}}, // F
        {43, {59, 62, 67, 71}}, // G, back to the top
    }};
    const std::vector<Note> lead{
        {0, 0.0, 0.4, 72}, {0, 0.5, 0.4, 76}, {0, 1.0, 0.4, 79}, {0, 1.5, 0.4, 76}, {0, 2.0, 0.9, 84},
        {0, 3.0, 0.4, 79}, {0, 3.5, 0.4, 76}, {1, 0.0, 0.4, 74}, {1, 0.5, 0.4, 79}, {1, 1.0, 0.4, 83},
        {1, 1.5, 0.4, 79}, {1, 2.0, 1.4, 86}, {1, 3.5, 0.4, 83}, {2, 0.0, 0.4, 84}, {2, 0.5, 0.4, 83},
        {2, 1.0, 0.4, 81}, {2, 1.5, 0.4, 76}, {2, 2.0, 0.9, 81}, {2, 3.0, 0.9, 84}, {3, 0.0, 0.4, 81},
        {3, 0.5, 0.4, 79}, {3, 1.0, 0.4, 77}, {3, 1.5, 0.4, 81}, {3, 2.0, 0.4, 84}, {3, 2.5, 0.4, 81},
        {3, 3.0, 0.9, 79}, {4, 0.0, 0.4, 72}, {4, 0.5, 0.4, 76}, {4, 1.0, 0.4, 79}, {4, 1.5, 0.4, 76},
        {4, 2.0, 0.9, 84}, {4, 3.0, 0.4, 79}, {4, 3.5, 0.4, 76}, {5, 0.0, 0.4, 74}, {5, 0.5, 0.4, 79},
        {5, 1.0, 0.4, 83}, {5, 1.5, 0.4, 86}, {5, 2.0, 0.4, 88}, {5, 2.5, 0.4, 86}, {5, 3.0, 0.9, 83},
        {6, 0.0, 0.4, 81}, {6, 0.5, 0.4, 84}, {6, 1.0, 0.4, 81}, {6, 1.5, 0.4, 77}, {6, 2.0, 0.4, 79},
        {6, 2.5, 0.4, 81}, {6, 3.0, 0.9, 84}, {7, 0.0, 0.4, 83}, {7, 0.5, 0.4, 86}, {7, 1.0, 0.4, 83},
        {7, 1.5, 0.4, 79}, {7, 2.0, 0.4, 74}, {7, 2.5, 0.4, 79}, {7, 3.0, 0.2, 67}, {7, 3.25, 0.2, 71},
    };

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chords[static_cast<std::size_t>(bar)];
        const bool last = bar == kBars - 1;
        // The last beat of the loop keeps only the lead's pick-up notes, so
        // nothing is still ringing at the loop point.
        const int beats = last ? 3 : 4;
        for (int b = 0; b < beats; ++b) {
            song.place(synth.kick(), bar, b, 0.55);
            if (b % 2 == 1) {
                song.place(synth.clap(), bar, b, 0.3);
            }
            song.place(synth.hat(0.05), bar, b + 0.5, 0.12);
            song.place(synth.hat(0.03), bar, b + 0.25, 0.04);
            song.place(synth.hat(0.03), bar, b + 0.75, 0.04);
            for (int half = 0; half < 2; ++half) {
                const int pitch = chord.bassRoot + (half == 1 ? 12 : 0);
                song.place(synth.pluckBass(song.hz(pitch), song.beats(0.4)), bar, b + 0.5 * half, 0.4);
            }
            for (std::size_t k = 0; k < 3; ++k) {
                const int tone = chord.voicing[k + 1];
                song.place(synth.keys(song.hz(tone), song.beats(0.2)), bar, b + 0.5, 0.09);
            }
        }
    }
    for (const Note& note : lead) {
        song.place(synth.lead(song.hz(note.pitch), song.beats(note.length)), note.bar, note.beat, 0.26);
        song.place(synth.glock(song.hz(note.pitch + 12), 0.3), note.bar, note.beat, 0.05);
    }

    Sound out = song.mix();
    Reverb(0.6, 0.5, 0.14).apply(out);
    return out;
}

} // namespace synth::music
