// synth_sounds: writes the game's sound clips into a resource store folder.
//
//   synth_sounds OUT_DIR
//
// Every clip is made from code alone (oscillators, envelopes, filtered noise
// from a fixed seed), so the same build always writes the same bytes.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MusicTracks.h"
#include "SoundEffects.h"
#include "WavWriter.h"

namespace {

struct Clip {
    const char* path; // resource path, without the extension
    std::function<synth::Sound()> make;
    bool loops;
};

// Effects get a very short fade at the start (their hits must stay crisp);
// the loops start from silence anyway and die away over their last moment.
synth::Sound finish(synth::Sound sound, bool loops) {
    sound.removeDc();
    sound.fadeIn(loops ? 0.01 : 0.001);
    sound.fadeOut(loops ? 0.25 : 0.02);
    sound.normalise(-1.0);
    return sound;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: synth_sounds OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::vector<Clip> clips{
        {"Audio/SFX/click", synth::effects::click, false},
        {"Audio/SFX/win", synth::effects::win, false},
        {"Audio/SFX/lose", synth::effects::lose, false},
        {"Audio/SFX/leave", synth::effects::leave, false},
        {"Audio/SFX/pause", synth::effects::pause, false},
        {"Audio/SFX/bounce", synth::effects::bounce, false},
        {"Audio/SFX/particle", synth::effects::particle, false},
        {"Audio/SFX/wohoo", synth::effects::wohoo, false},
        {"Audio/SFX/water_splash", synth::effects::waterSplash, false},
        {"Audio/SFX/hit", synth::effects::hit, false},
        {"Audio/SFX/flip", synth::effects::flip, false},
        {"Audio/SFX/drop", synth::effects::drop, false},
        {"Audio/SFX/land", synth::effects::land, false},
        {"Audio/BGM/bgm", synth::music::mainTheme, true},
        {"Audio/BGM/bonus", synth::music::bonusTheme, true},
    };
    for (const Clip& clip : clips) {
        const synth::Sound sound = finish(clip.make(), clip.loops);
        const std::filesystem::path file = root / (std::string(clip.path) + ".wav");
        if (!synth::WavWriter::write(file, sound)) {
            std::fprintf(stderr, "synth_sounds: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    std::printf("synth_sounds: wrote %zu clips to %s\n", clips.size(), root.string().c_str());
    return 0;
}
