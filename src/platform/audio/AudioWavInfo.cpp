/*
 * Works out how long a WAVE file plays, and in what sample format, from its chunk headers without
 * decoding any sound. AudioWavInfo::read() opens the file, takes its size and first 4096 bytes,
 * and gives parse() a callback that serves bytes from that buffer or, beyond it, from the file.
 * parse() hops from chunk to chunk until it has seen the format and then reaches the data chunk,
 * whose size gives the frame count. A failure at any stage yields an empty result.
 */
#include "platform/audio/AudioWavInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Puts the bytes together by hand, so neither the machine's byte order nor the alignment of p
// matters: 44 AC 00 00 gives 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Walks the chunks of a file of `fileSize` bytes; readAt(offset, out, size) fills
// `out` from the file or says it ended first.
template <typename ReadAt>
std::optional<AudioWavInfo> parse(std::int64_t fileSize, ReadAt& readAt) {
    std::array<unsigned char, 12> riff{};
    if (!readAt(0, riff.data(), riff.size())) return std::nullopt;
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return std::nullopt;

    AudioWavInfo info;
    bool haveFormat = false;
    std::int64_t at = 12;
    // A chunk header takes 8 bytes; a shorter tail ends the walk, and without a data chunk the
    // result is empty.
    while (at + 8 <= fileSize) {
        std::array<unsigned char, 8> chunk{};
        if (!readAt(at, chunk.data(), chunk.size())) return std::nullopt;
        const std::uint32_t size = le32(chunk.data() + 4);
        const std::int64_t body = at + 8;
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            if (size < 16) return std::nullopt;
            std::array<unsigned char, 16> fmt{};
            if (!readAt(body, fmt.data(), fmt.size())) return std::nullopt;
            info.format = le16(fmt.data());
            info.channels = le16(fmt.data() + 2);
            // A rate too large for int turns negative here and is refused by the check below.
            info.sampleRate = static_cast<int>(le32(fmt.data() + 4));
            info.bitsPerSample = le16(fmt.data() + 14);
            const int blockAlign = le16(fmt.data() + 12);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format GUID.
            if (info.format == 0xFFFE && size >= 26) {
                // The GUID starts at byte 24 of the body, which is ext + 8; its first two bytes
                // hold the format, hence the minimum size of 26.
                std::array<unsigned char, 10> ext{};
                if (!readAt(body + 16, ext.data(), ext.size())) return std::nullopt;
                info.format = le16(ext.data() + 8);
            }
            if (info.channels <= 0 || info.sampleRate <= 0 || blockAlign <= 0) return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            // Samples take whole bytes: 2 channels of 12 bits make 2 * ((12 + 7) / 8) = 4 bytes a
            // frame. Zero bits give 0, which must not reach the division below.
            const int blockAlign = info.channels * ((info.bitsPerSample + 7) / 8);
            if (blockAlign <= 0) return std::nullopt;
            // The loop condition keeps body within the file, so the difference is never negative.
            // The division then drops an incomplete last frame: 1002 bytes at 4 a frame count as
            // 250.
            const std::int64_t present = std::min<std::int64_t>(size, fileSize - body);
            info.frames = static_cast<std::uint64_t>(present) / static_cast<std::uint64_t>(blockAlign);
            return info;
        }
        // Chunks start at even distances, and the padding byte is not part of the size: a 5-byte
        // body at 20 puts the next header at 26. The 64-bit sum cannot wrap for a size near 4 GiB.
        at = body + static_cast<std::int64_t>(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<AudioWavInfo> AudioWavInfo::read(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    const bool opened = ::fstat(fd, &status) == 0;
    const std::int64_t fileSize = opened ? static_cast<std::int64_t>(status.st_size) : 0;
    // The chunks ahead of the sound data are small: one read of the file's start
    // holds them as a rule, and only what lies beyond it is read on its own.
    std::array<unsigned char, 4096> head{};
    ssize_t headSize = 0;
    if (opened) {
        do {
            headSize = ::pread(fd, head.data(), head.size(), 0);
        } while (headSize < 0 && errno == EINTR);
    }
    // A failed first read is not final: with an empty buffer, readAt asks the file for everything.
    if (headSize < 0) headSize = 0;
    // Fills `out` from `offset` on; false when the file ends before.
    auto readAt = [&](std::int64_t offset, unsigned char* out, std::size_t size) {
        if (offset < 0) return false;
        // A request may straddle the buffer's end: with 4096 bytes held, 8 bytes from 4090 take 6
        // here and 2 from the file. Past the buffer this is 0, and the min below keeps the source
        // pointer inside the array.
        const std::int64_t buffered = std::clamp<std::int64_t>(headSize - offset, 0, static_cast<std::int64_t>(size));
        std::memcpy(out, head.data() + std::min<std::int64_t>(offset, headSize), static_cast<std::size_t>(buffered));
        std::size_t done = static_cast<std::size_t>(buffered);
        while (done < size) {
            const ssize_t n =
                ::pread(fd, out + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    auto info = opened ? parse(fileSize, readAt) : std::nullopt;
    ::close(fd);
    return info;
}

} // namespace engine
