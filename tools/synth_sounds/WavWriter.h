#pragma once

#include <filesystem>

#include "Sound.h"

namespace synth {

// Writes a clip as a mono 16-bit PCM WAV file.
class WavWriter {
public:
    // Creates missing folders. Returns false when the file cannot be written.
    static bool write(const std::filesystem::path& path, const Sound& sound);
};

} // namespace synth
