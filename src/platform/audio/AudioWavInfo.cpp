#include "platform/audio/AudioWavInfo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

} // namespace

std::optional<AudioWavInfo> AudioWavInfo::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);

    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return std::nullopt;
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return std::nullopt;

    AudioWavInfo info;
    bool haveFormat = false;
    std::streamoff at = 12;
    while (at + 8 <= fileSize) {
        std::array<unsigned char, 8> chunk{};
        in.seekg(at);
        if (!in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) return std::nullopt;
        const std::uint32_t size = le32(chunk.data() + 4);
        const std::streamoff body = at + 8;
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            if (size < 16) return std::nullopt;
            std::array<unsigned char, 16> fmt{};
            if (!in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) return std::nullopt;
            info.format = le16(fmt.data());
            info.channels = le16(fmt.data() + 2);
            info.sampleRate = static_cast<int>(le32(fmt.data() + 4));
            info.bitsPerSample = le16(fmt.data() + 14);
            const int blockAlign = le16(fmt.data() + 12);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format GUID.
            if (info.format == 0xFFFE && size >= 26) {
                std::array<unsigned char, 10> ext{};
                if (!in.read(reinterpret_cast<char*>(ext.data()), ext.size())) return std::nullopt;
                info.format = le16(ext.data() + 8);
            }
            if (info.channels <= 0 || info.sampleRate <= 0 || blockAlign <= 0) return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            const int blockAlign = info.channels * ((info.bitsPerSample + 7) / 8);
            if (blockAlign <= 0) return std::nullopt;
            const std::streamoff present = std::min<std::streamoff>(size, fileSize - body);
            info.frames = static_cast<std::uint64_t>(present) / static_cast<std::uint64_t>(blockAlign);
            return info;
        }
        at = body + static_cast<std::streamoff>(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace engine
