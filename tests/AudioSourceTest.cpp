// Audio sources on the silent audio system: what plays, for how long, and what
// the trace hears.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace {

using engine::AudioSource;
using engine::AudioSystem;
using engine::kTicksPerSecond;
using engine::ticksToSeconds;

// Thirty frames make a second, so a clip of 0.5 s lasts 15 frames and one of 1 s lasts 30.
constexpr engine::Ticks kFrame = testsupport::kFrame30;

// Multiplies in ticks and converts once, so no rounding error builds up over the frames and the
// tests can compare with EXPECT_DOUBLE_EQ.
double frames(int n) { return ticksToSeconds(n * kFrame); }

class AudioSourceTest : public audiotest::AudioTest {
protected:
    // Puts the source on a new object of that name. The name matters to tests that read it back
    // from the trace or the log.
    AudioSource* source(const std::string& name = "Speaker") {
        return scene().createObject(name)->addComponent<AudioSource>();
    }
};

// The first two sounds run from frame 0 to 15 and the third from 5 to 20, so the voice count is 3
// at frame 14, 1 at frame 15 and 0 at frame 20.
TEST_F(AudioSourceTest, OneShotsOverlapAndEachPlaysItsWholeLength) {
    AudioSource* s = source();
    const auto bounce = clip("bounce", 0.5); // 15 frames

    s->PlayOneShot(bounce);
    s->PlayOneShot(bounce, 0.25f);
    ASSERT_EQ(sounds.size(), 2U);
    const double volumes[] = {1.0, 0.25};
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // Compares the whole entry, so a missing or additional field fails as well as a wrong
        // value.
        EXPECT_EQ(sounds[i], (nlohmann::json{{"clip", "Audio/Test/bounce"},
                                             {"source", "Speaker"},
                                             {"loop", false},
                                             {"muted", false},
                                             {"volume", volumes[i]}}));
    }
    EXPECT_EQ(s->voiceCount(), 2);

    runFrames(5);
    s->PlayOneShot(bounce); // does not cut the two running ones
    EXPECT_EQ(s->voiceCount(), 3);
    runFrames(9);
    EXPECT_EQ(s->voiceCount(), 3);
    runFrames(1);
    EXPECT_EQ(s->voiceCount(), 1) << "the first two end after exactly 15 frames";
    runFrames(5);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ASoundStartedDuringAFrameCountsFromTheNextOne) {
    AudioSource* s = source();
    const auto bounce = clip("bounce", 0.5);
    auto* probe = scene().createObject("Caller")->addComponent<testsupport::Probe>(&journal, "caller");
    probe->onUpdate = [&] {
        // The sound starts in the middle of frame 2, and that frame does not count towards its
        // length. After frame 16 it has played 14 frames, and frame 17 completes its 15.
        if (engine.time().frameCount() == 2) s->PlayOneShot(bounce);
    };
    runFrames(16);
    EXPECT_TRUE(s->isPlaying()) << "started in frame 2, it has played 14 frames";
    runFrames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayStartsTheClipAgainFromItsStart) {
    AudioSource* s = source();
    s->clip = clip("music", 1.0);
    s->Play();
    runFrames(10);
    EXPECT_DOUBLE_EQ(s->time(), frames(10));

    s->PlayOneShot(clip("click", 0.5));
    // Restarting replaces the voice of the first Play but leaves the one-shot alone.
    s->Play();
    EXPECT_EQ(s->time(), 0.0);
    EXPECT_EQ(s->voiceCount(), 2) << "one music voice, and the one-shot goes on";
    // Two calls of Play and one one-shot: a restart is traced as a new sound.
    EXPECT_EQ(sounds.size(), 3U);
    // The one-shot ends after 15 of these frames, so at frame 29 the music alone keeps the source
    // playing.
    runFrames(29);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_DOUBLE_EQ(s->time(), frames(29));
    runFrames(1);
    EXPECT_FALSE(s->isPlaying()) << "the restarted clip plays its full second";
}

TEST_F(AudioSourceTest, ALoopingSourceGoesOnUntilLoopingIsSwitchedOff) {
    AudioSource* s = source();
    s->clip = clip("bgm", 0.5);
    s->loop = true;
    s->Play();
    ASSERT_EQ(sounds.size(), 1U);
    EXPECT_EQ(sounds[0]["loop"], true);

    runFrames(20);
    EXPECT_TRUE(s->isPlaying());
    // 20 frames less one round of 15 leaves 5.
    EXPECT_DOUBLE_EQ(s->time(), frames(5)) << "into its second round";
    runFrames(100);
    EXPECT_TRUE(s->isPlaying());

    // At frame 120 a round has just begun; switched off, it finishes that round.
    s->loop = false;
    // 120 frames are exactly eight rounds of 15, so the round in progress has all its 15 frames
    // left: still playing after 14, over after one more.
    runFrames(14);
    EXPECT_TRUE(s->isPlaying());
    runFrames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsNeverLoop) {
    AudioSource* s = source();
    // The source's loop flag is for Play; a one-shot ignores it and ends after its 15 frames.
    s->loop = true;
    s->PlayOneShot(clip("click", 0.5));
    EXPECT_EQ(sounds.at(0)["loop"], false);
    runFrames(15);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStopping) {
    AudioSource* s = source("Music");
    s->clip = clip("bgm", 1.0);
    s->loop = true;
    s->Play();
    runFrames(6);

    s->mute = true;
    runFrames(6);
    EXPECT_TRUE(s->isPlaying());
    // Six frames before the mute and six during it. A source that stood still while muted would
    // show frame 6.
    EXPECT_DOUBLE_EQ(s->time(), frames(12)) << "muted, the music keeps its time";

    s->PlayOneShot(clip("click", 0.5));
    // The flag is taken from the source when the sound starts.
    EXPECT_EQ(sounds.back()["muted"], true);
    EXPECT_EQ(s->voiceCount(), 2) << "a muted source still starts its sounds";

    s->mute = false;
    runFrames(3);
    EXPECT_DOUBLE_EQ(s->time(), frames(15)) << "unmuted, it goes on where it is";
}

TEST_F(AudioSourceTest, TheGlobalPauseHoldsEverythingAndLetsItGoOn) {
    AudioSource* music = source("Music");
    AudioSource* effects = source("Effects");
    music->clip = clip("bgm", 1.0);
    music->Play();
    runFrames(6);

    AudioSystem::setPaused(true);
    EXPECT_TRUE(AudioSystem::paused());
    // Thirty frames are the full length of the music, so it would have ended here if the pause did
    // not hold it.
    runFrames(30);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_DOUBLE_EQ(music->time(), frames(6));

    effects->PlayOneShot(clip("click", 0.5));
    EXPECT_EQ(sounds.size(), 2U) << "a sound started during the pause is heard of at once";
    // Twice the length of the click; without the pause it would be long over.
    runFrames(30);
    EXPECT_TRUE(effects->isPlaying()) << "and waits at its start";

    AudioSystem::setPaused(false);
    // The click now plays its 15 frames from the start, and the music goes on from frame 6 to
    // frame 21.
    runFrames(15);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_DOUBLE_EQ(music->time(), frames(21));
}

TEST_F(AudioSourceTest, SoundIsNotSlowedByTheTimeScale) {
    AudioSource* s = source();
    // Game time stands still from here on, yet the sound ends after its usual 15 frames, because
    // sources run on unscaled time.
    engine.time().setTimeScale(0);
    s->PlayOneShot(clip("pause", 0.5));
    runFrames(15);
    EXPECT_FALSE(s->isPlaying()) << "a pause screen at time scale 0 still hears its sounds through";
}

struct StopCase {
    const char* name;
    // Does one of the things that must silence the source.
    std::function<void(AudioSource&)> stop;
};

class AudioSourceStopTest : public AudioSourceTest, public ::testing::WithParamInterface<StopCase> {};

// A looping clip and a one-shot play together, so a way of stopping that reaches just one of them
// is caught. The two frames afterwards show that nothing starts up again.
TEST_P(AudioSourceStopTest, EndsEverySoundOfTheSource) {
    AudioSource* s = source();
    s->clip = clip("bgm", 1.0);
    s->loop = true;
    s->Play();
    s->PlayOneShot(clip("click", 0.5));
    runFrames(2);
    GetParam().stop(*s);
    EXPECT_FALSE(s->isPlaying());
    // With nothing playing, the position reads zero.
    EXPECT_EQ(s->time(), 0.0);
    runFrames(2);
    EXPECT_FALSE(s->isPlaying());
}

// Disabling the component or deactivating its object has to end the sounds just as Stop does.
INSTANTIATE_TEST_SUITE_P(Ways, AudioSourceStopTest,
                         ::testing::Values(StopCase{"Stop", [](AudioSource& s) { s.Stop(); }},
                                           StopCase{"DisableTheSource", [](AudioSource& s) { s.setEnabled(false); }},
                                           StopCase{"DeactivateTheObject",
                                                    [](AudioSource& s) { s.object().setActive(false); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, EmptyClipsPlayNothing) {
    AudioSource* s = source();
    s->clip = clip("bgm", 1.0);
    s->Play();
    s->clip = {};
    // Play first ends what it started before and then finds nothing to start, so the source falls
    // silent without a new trace entry.
    s->Play();
    s->PlayOneShot({});
    EXPECT_FALSE(s->isPlaying()) << "an empty clip stops what Play started before";
    EXPECT_EQ(sounds.size(), 1U);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysTheClipWheneverTheSourceIsEnabled) {
    const auto bgm = clip("bgm", 1.0);
    engine::SceneObject* obj = scene().createObject("Jukebox");
    // The object is inactive while the source is set up, so the source is not enabled until its
    // clip is in place. On an active object it would be enabled at once, with no clip to play.
    obj->setActive(false);
    auto* s = obj->addComponent<AudioSource>();
    s->clip = bgm;
    EXPECT_FALSE(s->isPlaying());
    // The source has playOnAwake set from the start, so becoming active is enough to play the
    // clip.
    obj->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(sounds.size(), 1U);
    EXPECT_EQ(sounds[0]["source"], "Jukebox");

    s->playOnAwake = false;
    // Disabling ends the running clip; with playOnAwake off, enabling does not bring it back.
    s->setEnabled(false);
    s->setEnabled(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlay) {
    engine::LogCapture log;
    AudioSource* s = source();
    s->setEnabled(false);
    s->clip = clip("bgm", 1.0);
    s->Play();
    s->PlayOneShot(s->clip);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(sounds.empty());
    // One message for each refused call, Play and PlayOneShot, naming the object.
    EXPECT_EQ(log.count("Cannot play a disabled audio source (Speaker)"), 2);
}

} // namespace
