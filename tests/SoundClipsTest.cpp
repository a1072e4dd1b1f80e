// Checks the sound clips the build synthesises into the resource store:
// every clip the audio manager loads is there, is a WAV file the mixer can
// read, is audible without clipping, and the music loops join cleanly.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Filled in by parseWav. Check error before trusting the rest: a file rejected halfway keeps the
// fields read up to that point.
struct Wav {
    std::string error; // empty when the file parsed
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<double> samples; // interleaved, scaled to [-1, 1)

    // The samples of all channels are counted together, so dividing by channels first gives
    // frames: 88200 stereo samples at 44100 Hz last one second. The guard yields 0 when no usable
    // format was read.
    double seconds() const {
        return channels > 0 && rate > 0 ? static_cast<double>(samples.size()) / channels / rate : 0.0;
    }
};

// A file that cannot be opened reads as an empty string, which parseWav rejects as too short.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian number from its highest byte down: 44 AC 00 00 gives 0xAC44, or 44100. The
// caller makes sure that at + width stays inside bytes, and width is at most 4.
std::uint32_t le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        // Without the unsigned cast a byte such as 0xAC could be negative, and its sign bits would
        // overwrite the higher bytes.
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// Walks the chunks in file order and stops at the first error or at the sample data; chunks with
// other ids are skipped, and whatever follows the data is not looked at.
Wav parseWav(const std::string& bytes) {
    Wav wav;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        wav.error = "not a RIFF/WAVE file";
        return wav;
    }
    // The stored size leaves out the 8 bytes of id and size before it, so a 1044-byte file must
    // say 1036.
    if (le(bytes, 4, 4) != bytes.size() - 8) {
        wav.error = "RIFF size does not match the file size";
        return wav;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // Has to come before anything is read from the body, since le does no bounds check of its
        // own.
        if (body + size > bytes.size()) {
            wav.error = "chunk '" + id + "' runs past the end of the file";
            return wav;
        }
        if (id == "fmt ") {
            if (size < 16) {
                wav.error = "format chunk too short";
                return wav;
            }
            wav.format = static_cast<int>(le(bytes, body, 2));
            wav.channels = static_cast<int>(le(bytes, body + 2, 2));
            wav.rate = static_cast<int>(le(bytes, body + 4, 4));
            const std::uint32_t byteRate = le(bytes, body + 8, 4);
            const std::uint32_t blockAlign = le(bytes, body + 12, 2);
            wav.bits = static_cast<int>(le(bytes, body + 14, 2));
            // For 16-bit stereo at 44100 Hz, blockAlign must be 4 and byteRate 176400. Refusing
            // zero channels here also keeps the frame-size remainder below from dividing by zero.
            if (wav.channels < 1 || blockAlign != static_cast<std::uint32_t>(wav.channels * wav.bits / 8) ||
                byteRate != static_cast<std::uint32_t>(wav.rate) * blockAlign) {
                wav.error = "inconsistent format chunk";
                return wav;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || wav.format != 1 || wav.bits != 16) {
                wav.error = "data before a 16-bit PCM format chunk";
                return wav;
            }
            if (size % static_cast<std::size_t>(wav.channels * 2) != 0) {
                wav.error = "data is not a whole number of frames";
                return wav;
            }
            for (std::size_t i = 0; i < size; i += 2) {
                // The 16-bit cast brings the sign back: 0xFFFF is read as 65535 and becomes -1.
                // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1.
                const auto v = static_cast<std::int16_t>(le(bytes, body + i, 2));
                wav.samples.push_back(v / 32768.0);
            }
            return wav;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a body of 5 bytes
        // takes up 6.
        at = body + size + (size & 1);
    }
    wav.error = "no data chunk";
    return wav;
}

// Both from and count are in samples, not frames, and from + count must not exceed the size of s.
// An empty stretch gives 0.
double rms(const std::vector<double>& s, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += s[i] * s[i];
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

double peak(const std::vector<double>& s) {
    double p = 0.0;
    for (double x : s) {
        p = std::max(p, std::abs(x));
    }
    return p;
}

struct ClipCase {
    const char* path; // resource path as the audio manager asks for it
    double minSeconds;
    double maxSeconds;
    std::uintmax_t maxBytes;
};

const ClipCase kEffects[] = {
    {"Audio/SFX/click", 0.02, 0.5, 400'000},       {"Audio/SFX/win", 0.5, 4.0, 400'000},
    {"Audio/SFX/lose", 0.1, 2.0, 400'000},         {"Audio/SFX/leave", 0.1, 2.0, 400'000},
    {"Audio/SFX/pause", 0.1, 2.0, 400'000},        {"Audio/SFX/bounce", 0.05, 1.0, 400'000},
    {"Audio/SFX/particle", 0.2, 2.0, 400'000},     {"Audio/SFX/wohoo", 0.3, 2.0, 400'000},
    {"Audio/SFX/water_splash", 0.2, 2.0, 400'000},
};

// The size limit also bounds the format: 16-bit mono at 44100 Hz takes 88200 bytes a second, so 16
// seconds fit, while stereo would pass the limit after about 8.5 seconds.
const ClipCase kMusic[] = {
    {"Audio/BGM/bgm", 8.0, 16.0, 1'500'000},
    {"Audio/BGM/bonus", 8.0, 16.0, 1'500'000},
};

// Failure messages name the clip rather than dumping its bytes.
void PrintTo(const ClipCase& clip, std::ostream* out) { *out << clip.path; }

fs::path clipFile(const fs::path& root, const ClipCase& clip) { return root / (std::string(clip.path) + ".wav"); }

// GoogleTest wants unique alphanumeric test names, so "Audio/SFX/water_splash" becomes
// "watersplash". Two clips in one list must not share a file name, even in different folders.
std::string caseName(const ::testing::TestParamInfo<ClipCase>& info) {
    std::string name = fs::path(info.param.path).filename().string();
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name;
}

class SoundClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(SoundClipTest, IsAReadableAudibleCleanClip) {
    const ClipCase& clip = GetParam();
    const fs::path file = clipFile(SUNNYSIDE_BUILD_ASSETS, clip);
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_LE(fs::file_size(file), clip.maxBytes);

    const Wav wav = parseWav(readFile(file));
    ASSERT_EQ(wav.error, "") << file;
    EXPECT_EQ(wav.rate, 44100);
    // Fatal, because the mean divides by the sample count and front and back need at least one
    // sample.
    ASSERT_GT(wav.samples.size(), 0U);
    EXPECT_GE(wav.seconds(), clip.minSeconds);
    EXPECT_LE(wav.seconds(), clip.maxSeconds);

    // Loud enough to hear, with headroom left: nothing at or near full scale.
    const double top = peak(wav.samples);
    EXPECT_GT(top, 0.5) << "too quiet";
    EXPECT_LT(top, 0.95) << "clips or has no headroom";
    // A lone sample of 0.6 in a second of mono silence passes the peak check, but its RMS is only
    // about 0.003.
    EXPECT_GT(rms(wav.samples, 0, wav.samples.size()), 0.01) << "little more than a spike";

    double mean = 0.0;
    for (double x : wav.samples) {
        mean += x;
    }
    mean /= static_cast<double>(wav.samples.size());
    EXPECT_LT(std::abs(mean), 0.005) << "DC offset";

    // Starts and ends at rest, so playing it does not pop.
    EXPECT_LT(std::abs(wav.samples.front()), 0.02);
    EXPECT_LT(std::abs(wav.samples.back()), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Effects, SoundClipTest, ::testing::ValuesIn(kEffects), caseName);
INSTANTIATE_TEST_SUITE_P(Music, SoundClipTest, ::testing::ValuesIn(kMusic), caseName);

class MusicLoopTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(MusicLoopTest, JoinsWithoutAJump) {
    const Wav wav = parseWav(readFile(clipFile(SUNNYSIDE_BUILD_ASSETS, GetParam())));
    ASSERT_EQ(wav.error, "");
    const auto frame = static_cast<std::size_t>(wav.channels);
    // The division comes first and drops the fraction, so a millisecond at 44100 Hz is 44 whole
    // frames, 88 samples in stereo, and the windows below start on a frame boundary.
    const std::size_t ms = static_cast<std::size_t>(wav.rate) / 1000 * frame;
    // Keeps the unsigned subtractions below from wrapping round on a very short clip.
    ASSERT_GT(wav.samples.size(), 100 * ms);

    for (std::size_t c = 0; c < frame; ++c) {
        EXPECT_LT(std::abs(wav.samples[wav.samples.size() - frame + c] - wav.samples[c]), 0.01)
            << "the last frame does not lead into the first";
    }
    // Whatever rings at the end has died away before the loop starts again,
    // and the start rises from silence.
    EXPECT_LT(rms(wav.samples, wav.samples.size() - 10 * ms, 10 * ms), 0.01);
    EXPECT_LT(rms(wav.samples, 0, ms), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Music, MusicLoopTest, ::testing::ValuesIn(kMusic), caseName);

TEST(SynthSoundsTest, WritesTheSameBytesEveryRun) {
    // A writable array, because mkdtemp puts the directory's real name in place of the X's.
    char pattern[] = "/tmp/sunnyside_sounds_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path fresh = pattern;
    const std::string command = std::string("'") + SUNNYSIDE_SYNTH_SOUNDS + "' '" + fresh.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<ClipCase> clips(std::begin(kEffects), std::end(kEffects));
    clips.insert(clips.end(), std::begin(kMusic), std::end(kMusic));
    for (const ClipCase& clip : clips) {
        const std::string again = readFile(clipFile(fresh, clip));
        // A clip absent from both places would read as two equal empty strings, so equality alone
        // would not prove that it was written.
        EXPECT_FALSE(again.empty()) << clip.path;
        EXPECT_TRUE(again == readFile(clipFile(SUNNYSIDE_BUILD_ASSETS, clip))) << clip.path << " differs";
    }
    fs::remove_all(fresh);
}

} // namespace
