#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/core/Time.h"

namespace engine {

// What the header of a RIFF/WAVE file says about its sound: enough to know how
// long a clip plays without decoding it (runs without an audio device still
// keep each sound playing for exactly its length).
struct AudioWavInfo {
    int format = 0; // 1: integer PCM, 3: float
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::uint64_t frames = 0; // sample frames in the data chunk

    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
    // The length on the game's clocks, rounded down to a whole tick.
    Ticks ticks() const { return sampleRate > 0 ? static_cast<Ticks>(frames) * kTicksPerSecond / sampleRate : 0; }

    // Nothing when the file cannot be read or is not a WAVE file with a format
    // chunk ahead of its data. A data chunk cut short by the end of the file
    // counts only what is there.
    static std::optional<AudioWavInfo> read(const std::filesystem::path& file);
};

} // namespace engine
