/*
 * Encodes the whole clip in memory, a 44-byte header and then the samples, before touching the
 * disk. The byte helpers append to one string, so the order of calls is the file layout.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

namespace synth {

namespace {

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void putU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void putU32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

} // namespace

bool WavWriter::write(const std::filesystem::path& path, const Sound& sound) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBits = 16;
    constexpr std::uint16_t kBlockAlign = kChannels * kBits / 8;
    const auto dataBytes = static_cast<std::uint32_t>(sound.size() * kBlockAlign);

    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // RIFF size leaves out its own tag and size field: 44 - 8 = 36.
    putU32(out, 36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    putU32(out, 16);
    putU16(out, 1); // integer PCM
    putU16(out, kChannels);
    putU32(out, static_cast<std::uint32_t>(Sound::kRate));
    putU32(out, static_cast<std::uint32_t>(Sound::kRate) * kBlockAlign);
    putU16(out, kBlockAlign);
    putU16(out, kBits);
    out += "data";
    putU32(out, dataBytes);
    for (double x : sound.samples()) {
        // Clamping first keeps the result within -32767..32767, so the 16-bit cast cannot wrap.
        const long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
        putU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }

    std::error_code ec;
    if (path.has_parent_path()) {
        // An existing folder makes this return false without an error, so only ec tells failure.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            return false;
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

} // namespace synth
