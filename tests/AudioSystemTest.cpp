// The audio system with and without a device, and the clip lengths it plays by.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioWavInfo.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace {

using engine::AudioSource;
using engine::AudioSystem;
using engine::AudioWavInfo;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Remembers the old value and then overwrites it. The destructor puts it back, so a test
    // cannot change the driver for those that follow.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    // A variable that was not set before is removed again, not left empty, since the two can mean
    // different things to the library reading it.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Not copyable: a copy's destructor would restore the old value while the original is still in
    // use.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Keeps the pointer and not a copy, so the name must outlive the object; the tests pass
    // literals.
    const char* name_;
    // Empty if the variable was not set.
    std::optional<std::string> old_;
};

// Counts everything above Info, so errors are included.
int warnings(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines()) {
        if (line.level != engine::Log::Level::Info) ++n;
    }
    return n;
}

// Builds on the plain engine fixture, because each test makes its own AudioSystem with the output
// it wants to examine.
class AudioDeviceTest : public testsupport::EngineTest {
protected:
    audiotest::TempFolder folder;

    // Writes a WAV file of the given length at 8000 samples a second, rounded to the nearest
    // sample, and returns the asset for it. Asking for the same name again overwrites the same
    // file.
    engine::AudioClipAsset clip(const std::string& name, double seconds) {
        const auto file = folder.path() / (name + ".wav");
        audiotest::writeWav(file, static_cast<std::uint32_t>(seconds * 8000 + 0.5));
        return {"Audio/Test/" + name, file};
    }

    // Loops, one-shots, mute, pause, a loop switched off, a restart and a stop,
    // with the source's state after each step.
    std::vector<std::string> playScene(engine::Engine& e) {
        std::vector<std::string> seen;
        auto* s = e.scene().createObject("Speaker")->addComponent<AudioSource>();
        auto run = [&](int n) {
            for (int i = 0; i < n; ++i) e.runFrame(testsupport::kFrame30);
            seen.push_back(std::to_string(s->voiceCount()) + "@" + std::to_string(s->time()));
        };
        s->clip = clip("bgm", 0.5);
        s->loop = true;
        s->Play();
        s->PlayOneShot(clip("click", 0.1));
        s->PlayOneShot(clip("click", 0.1));
        run(5);
        s->mute = true;
        s->volume = 0.5f;
        // 25 frames in all; less one round of 15 that is 10 frames, or 0.333333 s. Neither the
        // mute nor the volume may change it.
        run(20);
        AudioSystem::setPaused(true);
        // Started during the pause, so it has to wait and is still a voice after the next ten
        // frames.
        s->PlayOneShot(clip("win", 0.2));
        run(10);
        AudioSystem::setPaused(false);
        s->mute = false;
        // The music has 5 frames of its round left and the win sound 6, so both end within the ten
        // frames that follow.
        s->loop = false;
        run(10);
        s->loop = true;
        s->Play();
        run(3);
        s->Stop();
        run(1);
        return seen;
    }
};

TEST_F(AudioDeviceTest, WithoutASoundCardTheGameRunsSilentAfterOneWarning) {
    // Set before the audio system is built, as the driver is chosen when the device opens. Being
    // declared first, it is also undone last, after the system is gone.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-sound-driver");
    engine::LogCapture log;
    AudioSystem audio(engine, AudioSystem::Output::Device);
    EXPECT_FALSE(audio.deviceOpen());

    auto* s = scene().createObject("Speaker")->addComponent<AudioSource>();
    s->PlayOneShot(clip("click", 0.5));
    // 14 frames and then one more make the 15 frames of a 0.5 s clip, the same timing as with a
    // device.
    runFrames(14);
    EXPECT_TRUE(s->isPlaying()) << "silent sounds still keep their time";
    runFrames(1);
    EXPECT_FALSE(s->isPlaying());

    // The warning belongs to opening the device; playing a sound adds no further one.
    EXPECT_EQ(warnings(log), 1);
    // Fatal when empty, because front() needs a line to return.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().text.find("No audio device could be opened"), std::string::npos)
        << log.lines().front().text;
}

TEST_F(AudioDeviceTest, ASilentRunAndADeviceRunPlayAlike) {
    std::vector<std::string> silent;
    {
        // Lives in its own block, so the silent system is gone before the device system is made.
        AudioSystem audio(engine, AudioSystem::Output::Silent);
        silent = playScene(engine);
    }
    ASSERT_EQ(silent.size(), 6U);
    // Checked against a worked value, so that the comparison below cannot pass with two runs that
    // are wrong in the same way.
    EXPECT_EQ(silent[1], "1@0.333333") << "the one-shots are over, the music is in its second round";

    // A new engine gives the second run an empty scene and a clock at zero, without which the
    // recorded states could not match.
    engine::Engine second;
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    engine::LogCapture log;
    AudioSystem audio(second, AudioSystem::Output::Device);
    ASSERT_TRUE(audio.deviceOpen()) << "SDL's dummy driver opens everywhere";
    EXPECT_EQ(playScene(second), silent);
    EXPECT_EQ(warnings(log), 0);
}

TEST_F(AudioDeviceTest, TheGlobalPauseKeepsNewSoundsOffTheDeviceUntilItLifts) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    AudioSystem audio(engine, AudioSystem::Output::Device);
    ASSERT_TRUE(audio.deviceOpen());
    auto* music = scene().createObject("Music")->addComponent<AudioSource>();
    auto* effects = scene().createObject("Effects")->addComponent<AudioSource>();
    // Long and looping, so it holds its channel through the whole test.
    music->clip = clip("bgm", 2.0);
    music->loop = true;
    music->Play();
    runFrames(3);
    EXPECT_EQ(audio.deviceChannelsPlaying(), 1);

    AudioSystem::setPaused(true);
    effects->PlayOneShot(clip("click", 0.5));
    // Two clicks, so that the count after the pause tells apart one of them starting and both.
    effects->PlayOneShot(clip("click", 0.5));
    runFrames(3);
    EXPECT_EQ(audio.deviceChannelsPlaying(), 1) << "only the held music has a channel; the clicks wait";

    AudioSystem::setPaused(false);
    // Read without a frame in between: lifting the pause starts the waiting sounds itself.
    EXPECT_EQ(audio.deviceChannelsPlaying(), 3) << "both clicks start as the pause lifts";
    // The clicks count their 0.5 s from the end of the pause, so after these 15 frames both are
    // over.
    runFrames(15);
    EXPECT_EQ(effects->voiceCount(), 0);
    EXPECT_TRUE(music->isPlaying());
}

// A window opens its device once its first frame is shown; what was prepared before
// is decoded as the device opens (the clip's file is gone by then, so playing it
// later works only if it was), and plays on the device.
TEST_F(AudioDeviceTest, AWindowOpensItsDeviceAfterTheFirstFrameWithThePreparedClipsDecoded) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    engine::LogCapture log;
    AudioSystem audio(engine, AudioSystem::Output::DeviceAfterFirstFrame);
    const engine::AudioClipAsset music = clip("bgm", 2.0);
    // Called while there is no device yet, so the clip can only be noted for later.
    audio.prepare(music);
    EXPECT_FALSE(audio.deviceOpen());
    // After this frame the device is still closed; the second one opens it.
    runFrames(1);
    EXPECT_FALSE(audio.deviceOpen()) << "the first frame does not wait for the sound server";
    runFrames(1);
    ASSERT_TRUE(audio.deviceOpen());
    ASSERT_TRUE(std::filesystem::remove(music.file));
    // The file is gone, so the length has to come from what the system already holds.
    EXPECT_DOUBLE_EQ(audio.clipLength(music), 2.0);

    auto* s = scene().createObject("Music")->addComponent<AudioSource>();
    s->clip = music;
    s->Play();
    runFrames(1);
    EXPECT_EQ(audio.deviceChannelsPlaying(), 1);
    EXPECT_EQ(warnings(log), 0);
}

// The source outlives the audio system, as its object stays in the engine's scene. The last frame
// runs with that source left over and must get by without a system.
TEST(AudioSystemLookupTest, BelongsToItsEngineAndLeavesWithIt) {
    engine::Engine e;
    EXPECT_EQ(AudioSystem::of(e), nullptr);
    {
        AudioSystem audio(e, AudioSystem::Output::Silent);
        EXPECT_EQ(AudioSystem::of(e), &audio);
        EXPECT_EQ(AudioSystem::current(), &audio);
        auto* s = e.scene().createObject("Speaker")->addComponent<AudioSource>();
        audiotest::TempFolder folder;
        // 800 samples are 0.1 s, or three frames, so the sound is still playing when the system
        // goes away after one frame.
        audiotest::writeWav(folder.path() / "a.wav", 800);
        s->PlayOneShot({"Audio/a", folder.path() / "a.wav"});
        e.runFrame(testsupport::kFrame30);
    }
    EXPECT_EQ(AudioSystem::of(e), nullptr);
    AudioSystem::setPaused(true); // no audio system: nothing to pause, and no harm
    EXPECT_FALSE(AudioSystem::paused());
    e.runFrame(testsupport::kFrame30);
}

// Clip lengths come from the WAV header when no device decodes the sound.
struct WavCase {
    const char* name;
    // The complete contents of the file.
    std::string bytes;
    // Empty if no length can be read from the file.
    std::optional<double> seconds;
};

// Writes the lowest byte first, as RIFF files store numbers: le(16, 4) gives the bytes 16, 0, 0,
// 0.
std::string le(std::uint32_t v, int width) {
    std::string out;
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

std::string fmtChunk(int channels, std::uint32_t rate, int bits) {
    // Bytes for one sample of all channels: 2 channels of 16 bits take 4. Times the rate this
    // gives the bytes per second, 176400 at 44100.
    const std::uint32_t align = static_cast<std::uint32_t>(channels * bits / 8);
    // The body is 16 bytes long, as the size field says, and the 1 after it is the format code for
    // PCM. With its header the chunk takes 24 bytes.
    return "fmt " + le(16, 4) + le(1, 2) + le(static_cast<std::uint32_t>(channels), 2) + le(rate, 4) +
           le(rate * align, 4) + le(align, 2) + le(static_cast<std::uint32_t>(bits), 2);
}

// The declared size and the bytes really present are separate, so a case can describe a file that
// was cut short. No pad byte is added after an odd size; the caller has to do that.
std::string chunk(const std::string& id, std::uint32_t declared, std::size_t present) {
    return id + le(declared, 4) + std::string(present, '\0');
}

// The size field counts the four bytes of "WAVE" and the body, but not "RIFF" and the field
// itself.
std::string riff(const std::string& body) {
    return "RIFF" + le(static_cast<std::uint32_t>(body.size() + 4), 4) + "WAVE" + body;
}

class AudioWavInfoTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(AudioWavInfoTest, ReadsTheLengthFromTheHeader) {
    audiotest::TempFolder folder;
    const auto file = folder.path() / "clip.wav";
    {
        // The inner block closes the stream, so all bytes are on disk before the file is read.
        std::ofstream out(file, std::ios::binary);
        out << GetParam().bytes;
    }
    const auto info = AudioWavInfo::read(file);
    // Fatal on a mismatch, so that when there is a length below there is also an expected one to
    // compare it with.
    ASSERT_EQ(info.has_value(), GetParam().seconds.has_value());
    if (info) {
        EXPECT_DOUBLE_EQ(info->seconds(), *GetParam().seconds);
    }
}

// The length is the data size over the bytes per second: 8000 / 16000 is 0.5 s. DataCutShort
// declares 16000 bytes but holds 4000, and the bytes present count, giving 0.25 s. For the first
// read of 4096 bytes, the file header takes 12 bytes and a chunk header 8. A LIST chunk of 4070
// therefore ends at 4090, and the 8-byte header after it crosses the limit. In the data case the
// format chunk adds 24 bytes, so 4046 leads to the same place.
INSTANTIATE_TEST_SUITE_P(
    Files, AudioWavInfoTest,
    ::testing::Values(
        WavCase{"MonoSixteenBit", riff(fmtChunk(1, 8000, 16) + chunk("data", 8000, 8000)), 0.5},
        WavCase{"StereoAtCdRate", riff(fmtChunk(2, 44100, 16) + chunk("data", 44100 * 4, 44100 * 4)), 1.0},
        // A chunk of odd size is followed by a pad byte before the next one.
        WavCase{"OtherChunksFirst",
                riff(chunk("LIST", 3, 3) + std::string(1, '\0') + fmtChunk(1, 8000, 8) + chunk("data", 2000, 2000)),
                0.25},
        WavCase{"DataCutShort", riff(fmtChunk(1, 8000, 16) + chunk("data", 16000, 4000)), 0.25},
        // The reader takes the file's first 4 KB at once: chunks past it, and one
        // whose header lies across its end, are read from the file.
        WavCase{"FormatPastTheFirstRead",
                riff(chunk("LIST", 6000, 6000) + fmtChunk(1, 8000, 8) + chunk("data", 800, 800)), 0.1},
        WavCase{"FormatAcrossTheFirstRead",
                riff(chunk("LIST", 4070, 4070) + fmtChunk(1, 8000, 8) + chunk("data", 800, 800)), 0.1},
        WavCase{"DataHeaderAcrossTheFirstRead",
                riff(fmtChunk(1, 8000, 8) + chunk("LIST", 4046, 4046) + chunk("data", 800, 800)), 0.1},
        WavCase{"FormatCutShortPastTheFirstRead", riff(chunk("LIST", 6000, 6000)) + "fmt " + le(16, 4) + le(1, 2),
                std::nullopt},
        WavCase{"DataBeforeFormat", riff(chunk("data", 100, 100) + fmtChunk(1, 8000, 16)), std::nullopt},
        WavCase{"NoData", riff(fmtChunk(1, 8000, 16)), std::nullopt},
        WavCase{"NotAWaveFile", std::string("OggS") + std::string(60, '\1'), std::nullopt},
        WavCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened gives an empty result, just as an unreadable one does, and no
// exception.
TEST(AudioWavInfoFileTest, AMissingFileHasNoLength) {
    EXPECT_FALSE(AudioWavInfo::read("/nonexistent/clip.wav").has_value());
}

} // namespace
