// The audio manager: loading the clips at start-up, playing effects and music by
// name, pacing the play-field sounds, and the two mute switches with their
// stored settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "foundation/Const.h"
#include "foundation/Enums.h"
#include "platform/assets/ResourceStore.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "resources/AudioManager.h"

namespace {

using engine::AudioSource;
using Enums::BGM;
using Enums::SFX;

// Clip files and how long each lasts, seconds. The lengths differ so that the
// trace and the players tell the clips apart.
struct ClipFile {
    // The resource name, without an extension; makeStore adds ".wav" when it writes the file.
    const char* path;
    double seconds;
};

// The order matters: the preload test uses a step's number as an index here, so the effects come
// first in slot order, then the music, then the play-field sounds. A clip put in the wrong group
// shifts the entries after it.
const std::vector<ClipFile> kClips{
    {"Audio/SFX/click", 0.1},
    {"Audio/SFX/win", 0.8},
    {"Audio/SFX/lose", 0.5},
    {"Audio/SFX/leave", 0.6},
    {"Audio/SFX/pause", 0.3},
    {"Audio/SFX/bounce", 0.2},
    {"Audio/SFX/particle", 0.7},
    {"Audio/SFX/wohoo", 0.9},
    {"Audio/SFX/water_splash", 0.4},
    {"Audio/BGM/bgm", 2.0},
    {"Audio/BGM/bonus", 1.5},
    // The play-field sounds, loaded beside the first clip.
    {"Audio/SFX/hit", 0.15},
    {"Audio/SFX/flip", 0.16},
    {"Audio/SFX/drop", 0.35},
    {"Audio/SFX/land", 0.7},
};

// A resource store holding the game's clips (all but `missing`), an in-memory
// settings store, and the audio manager of the scene.
class AudioManagerTest : public audiotest::AudioTest {
protected:
    // The global settings pointer does not own the store; the fixture does, through settingsStore.
    void SetUp() override { engine::setSettings(settingsStore.get()); }
    // Clears both global pointers while the stores still exist, since the fixture's members are
    // destroyed after TearDown and the pointers would otherwise dangle.
    void TearDown() override {
        engine::ResourceStore::setCurrent(nullptr);
        engine::setSettings(nullptr);
    }

    // Writes the files first, then builds the store over their folder and makes it the current
    // one, where the manager's loading looks for clips.
    void makeStore(const std::string& missing = "") {
        for (const ClipFile& c : kClips) {
            // The left-out clip gets no file at all, so loading it fails as not found.
            if (c.path == missing) continue;
            const auto file = folder.path() / (std::string(c.path) + ".wav");
            // Clip names contain slashes, so the folders must exist before the file can be
            // written. For a folder that is already there the call does nothing.
            std::filesystem::create_directories(file.parent_path());
            // Adding 0.5 rounds to the nearest sample, because the cast alone would cut off a
            // product that lands just below a whole number. 0.15 s gives 1200.
            audiotest::writeWav(file, static_cast<std::uint32_t>(c.seconds * 8000 + 0.5));
        }
        // Before "::" the name engine means the namespace; alone, as in the argument, it is the
        // fixture's engine object.
        store = std::make_unique<engine::ResourceStore>(engine, folder.path());
        engine::ResourceStore::setCurrent(store.get());
    }

    // Runs the preload to its end, one physics step per frame.
    AudioManager* preloaded(const std::string& missing = "") {
        // The store has to be current before the routine starts, because the loads go through it.
        makeStore(missing);
        AudioManager* manager = AudioManager::Instance();
        engine::RoutineHandle loading = manager->startRoutine(manager->Preload());
        // The limit of 20 ends the loop if the routine hangs. The preload needs one step for each
        // effect and music clip, eleven with the table above.
        for (int i = 0; i < 20 && loading.running(); ++i) runStep();
        EXPECT_FALSE(loading.running());
        // Drops whatever was traced so far, so that a test counts from its own first sound.
        sounds.clear();
        return manager;
    }

    // One frame of exactly one physics step.
    void runStep() { engine.runFrame(engine::kPhysicsStepTicks); }

    // Gives the tests the source behind one of the manager's references. The players do not exist
    // until Preload has started, so call this after preloaded().
    static AudioSource& player(const engine::Ref<AudioSource>& ref) {
        EXPECT_NE(ref.get(), nullptr);
        return *ref.get();
    }

    // Opened with the fixture, so it is ready when SetUp hands it out.
    std::unique_ptr<engine::SettingsStore> settingsStore = engine::SettingsStore::openInMemory();
    // Null until makeStore runs. As a member of the derived fixture it is destroyed before the
    // engine it was built with, which belongs to the base.
    std::unique_ptr<engine::ResourceStore> store;
};

// No frame runs between startRoutine and the first checks, so the players must come from the part
// of Preload that runs before its first wait.
TEST_F(AudioManagerTest, PreloadMakesBothPlayersAtOnceAndLoadsOneClipAPhysicsStep) {
    makeStore();
    AudioManager* manager = AudioManager::Instance();
    engine::RoutineHandle loading = manager->startRoutine(manager->Preload());

    const auto players = manager->object().getComponentsInChildren<AudioSource>();
    // Fatal on a mismatch, because the next lines index the list.
    ASSERT_EQ(players.size(), 2U);
    EXPECT_EQ(players[0], manager->audioSourceBGM.get()) << "the music player comes first";
    EXPECT_EQ(players[1], manager->audioSourceSFX.get());
    for (AudioSource* p : players) {
        EXPECT_FALSE(p->loop || p->mute || p->clip || p->isPlaying());
        EXPECT_EQ(p->volume, 1.0f);
    }

    // Effects in their order, then music: each slot fills one step after the one
    // before; the play-field sounds come in the first step, beside the first clip,
    // so the chain is no longer for them.
    for (int step = 0; step < Const::TOTAL_SFX + Const::TOTAL_BGM; ++step) {
        // Checked before every step and once more, reversed, after the loop. Together they fix the
        // length of the chain: it ends with the last music clip, neither earlier nor later.
        EXPECT_TRUE(loading.running()) << "after " << step << " steps";
        runStep();
        if (step == 0) {
            for (int k = 0; k < Const::TOTAL_PLAY_SFX; ++k) {
                // Play-field sounds share the SFXClip array, behind the effects, while in the
                // table they stand behind the music. For k = 0, with nine effects and two tracks,
                // slot 9 is compared with entry 11, the hit sound.
                EXPECT_EQ(manager->SFXClip[Const::TOTAL_SFX + k].path,
                          kClips[Const::TOTAL_SFX + Const::TOTAL_BGM + k].path);
            }
        }
        // With nine effects, step 9 fills BGMClip[0] and step 10 fills BGMClip[1].
        const bool music = step >= Const::TOTAL_SFX;
        const auto& slot = music ? manager->BGMClip[step - Const::TOTAL_SFX] : manager->SFXClip[step];
        EXPECT_EQ(slot.path, kClips[step].path);
        // The next slot must still be empty, which proves that a step loads one effect and no
        // more. The check stops before slot TOTAL_SFX, since that one holds a play-field sound
        // from the first step on.
        if (step + 1 < Const::TOTAL_SFX) {
            EXPECT_TRUE(manager->SFXClip[step + 1].empty());
        }
    }
    EXPECT_FALSE(loading.running());
    EXPECT_TRUE(sounds.empty()) << "loading plays nothing";
}

// The enumerator and the clip file have different names here, so a lookup by name would miss; the
// slot number ties them together.
TEST_F(AudioManagerTest, TheExitSoundIsTheLeaveClip) {
    AudioManager* manager = preloaded();
    manager->PlaySound(SFX::EXIT);
    ASSERT_EQ(sounds.size(), 1U);
    EXPECT_EQ(sounds[0]["clip"], "Audio/SFX/leave");
    // PlaySound also leaves the clip set on the source, besides starting it.
    EXPECT_EQ(player(manager->audioSourceSFX).clip.path, "Audio/SFX/leave");
}

TEST_F(AudioManagerTest, PlaySoundTwiceInAFrameSoundsTwiceAndNeitherCutsTheOther) {
    AudioManager* manager = preloaded();
    AudioSource& effects = player(manager->audioSourceSFX);
    // Set on purpose, to show that PlaySound switches looping off again on the effects player.
    effects.loop = true;

    manager->PlaySound(SFX::BOUNCE); // 0.2 s = 10 steps
    manager->PlaySound(SFX::BOUNCE);
    ASSERT_EQ(sounds.size(), 2U);
    for (const auto& s : sounds) {
        EXPECT_EQ(s["clip"], "Audio/SFX/bounce");
        EXPECT_EQ(s["loop"], false);
    }
    EXPECT_FALSE(effects.loop);
    EXPECT_EQ(effects.voiceCount(), 2);

    // The bounces are now half through. The splash started here lasts 0.4 s, or 20 steps, so five
    // steps later both bounces have ended and the splash is the one voice left.
    for (int i = 0; i < 5; ++i) runStep();
    manager->PlaySound(SFX::WATER_SPLASH);
    EXPECT_EQ(effects.voiceCount(), 3);
    for (int i = 0; i < 5; ++i) runStep();
    EXPECT_EQ(effects.voiceCount(), 1) << "both bounces played to their end";
    EXPECT_EQ(effects.clip.path, "Audio/SFX/water_splash");
}

TEST_F(AudioManagerTest, PlayBgmSwitchesTracksLoopingFromTheirStart) {
    AudioManager* manager = preloaded();
    AudioSource& music = player(manager->audioSourceBGM);

    manager->PlayBGM(BGM::BGM);
    // 120 steps of 0.02 s make 2.4 s; less one full round of 2 s, the position is 0.4 s.
    for (int i = 0; i < 120; ++i) runStep(); // 2.4 s: into the second round of a 2 s track
    EXPECT_TRUE(music.isPlaying());
    EXPECT_NEAR(music.time(), 0.4, 1e-9);

    manager->PlayBGM(BGM::BONUS);
    EXPECT_EQ(music.clip.path, "Audio/BGM/bonus");
    EXPECT_TRUE(music.loop);
    EXPECT_EQ(music.time(), 0.0);
    EXPECT_EQ(music.voiceCount(), 1) << "the main theme stopped";
    // Moves the bonus track to 0.2 s. The zero expected after the next switch then shows that the
    // main theme neither takes over this position nor resumes at its old 0.4 s.
    for (int i = 0; i < 10; ++i) runStep();

    manager->PlayBGM(BGM::BGM);
    EXPECT_EQ(music.clip.path, "Audio/BGM/bgm");
    EXPECT_EQ(music.time(), 0.0);
    EXPECT_EQ(music.voiceCount(), 1);
    // One trace entry for each PlayBGM call; the loop's second round at 2 s added none.
    ASSERT_EQ(sounds.size(), 3U);
    for (const auto& s : sounds) EXPECT_EQ(s["loop"], true);
}

// One mute switch: what it stores and which player it silences.
struct MuteCase {
    const char* name;
    // Called with true to mute and false to unmute.
    std::function<void(AudioManager&, bool)> mute;
    // The stored value is the reverse of the argument: 0 while muted, 1 while sounding.
    const char* key;
    // True if the switch acts on the music player, false for the effects player.
    bool musicPlayer;
};

class AudioManagerMuteTest : public AudioManagerTest, public ::testing::WithParamInterface<MuteCase> {};

// Runs the same scene for both switches. Music plays throughout, so its position shows whether
// muting stopped or restarted it, and one effect is started while the switch is on.
TEST_P(AudioManagerMuteTest, StoresTheChoiceAndSilencesItsPlayerWithoutStoppingIt) {
    const MuteCase& c = GetParam();
    AudioManager* manager = preloaded();
    AudioSource& muted = player(c.musicPlayer ? manager->audioSourceBGM : manager->audioSourceSFX);
    AudioSource& other = player(c.musicPlayer ? manager->audioSourceSFX : manager->audioSourceBGM);
    manager->PlayBGM(BGM::BGM);
    for (int i = 0; i < 10; ++i) runStep();

    c.mute(*manager, true);
    // The fallback of -1 differs from both stored values, so a key that was never written fails
    // the check.
    EXPECT_EQ(engine::settings().getInt(c.key, -1), 0);
    EXPECT_TRUE(muted.mute);
    EXPECT_FALSE(other.mute) << "each switch governs its own player";

    manager->PlaySound(SFX::WIN);
    for (int i = 0; i < 10; ++i) runStep();
    AudioSource& music = player(manager->audioSourceBGM);
    EXPECT_TRUE(music.isPlaying());
    // Ten steps before the mute and ten after it, at 0.02 s each.
    EXPECT_NEAR(music.time(), 0.4, 1e-9) << "muted or not, the music keeps its time";
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back()["clip"], "Audio/SFX/win");
    // The effect is muted in the Effects case and audible in the Music case.
    EXPECT_EQ(sounds.back()["muted"], !c.musicPlayer) << "a muted effect still starts, silently";

    c.mute(*manager, false);
    EXPECT_EQ(engine::settings().getInt(c.key, -1), 1);
    EXPECT_FALSE(muted.mute);
    // One more step takes the music from 0.40 to 0.42 s; a restart on unmuting would give 0.02.
    runStep();
    EXPECT_NEAR(music.time(), 0.42, 1e-9) << "unmuted, it is heard where it has got to";
}

INSTANTIATE_TEST_SUITE_P(
    Switches, AudioManagerMuteTest,
    ::testing::Values(MuteCase{"Effects", [](AudioManager& m, bool on) { m.MuteSound(on); }, "MuteSFX", false},
                      MuteCase{"Music", [](AudioManager& m, bool on) { m.MuteBGM(on); }, "MuteBGM", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioManagerTest, AMissingClipIsReportedAndThenPlaysNothing) {
    // Must exist before the preload, which is when the report is logged.
    engine::LogCapture log;
    AudioManager* manager = preloaded("Audio/SFX/wohoo");
    // Exactly one report: the failed load is not tried again on later steps.
    EXPECT_EQ(log.count("This Path: Audio/SFX/wohoo may not be found, therefore return null"), 1);
    // The slot stays in place but empty, so the clips behind it keep the slots their enumerators
    // point to.
    EXPECT_TRUE(manager->SFXClip[static_cast<int>(SFX::WOHOO)].empty());
    EXPECT_EQ(manager->SFXClip[static_cast<int>(SFX::WATER_SPLASH)].path, "Audio/SFX/water_splash")
        << "the loads after it go on";

    manager->PlaySound(SFX::WOHOO);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(player(manager->audioSourceSFX).isPlaying());
}

TEST_F(AudioManagerTest, BeforeThePreloadNothingPlaysButTheSwitchIsStillStored) {
    // The store is there but Preload is never started, so the manager has neither players nor
    // clips.
    makeStore();
    AudioManager* manager = AudioManager::Instance();
    manager->PlaySound(SFX::CLICK);
    manager->PlayBGM(BGM::BGM);
    // Muting without a player has nothing to silence, but the choice must still reach the
    // settings.
    manager->MuteSound(true);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(engine::settings().getInt("MuteSFX", -1), 0);
    EXPECT_TRUE(manager->object().getComponentsInChildren<AudioSource>().empty());
}

TEST_F(AudioManagerTest, ValuesOutsideTheEnumerationsPlayNothing) {
    AudioManager* manager = preloaded();
    manager->PlayBGM(BGM::BGM);
    // The first index past the last slot. TOTAL_SFX alone would not do, because the play-field
    // sounds begin there.
    manager->PlaySound(static_cast<SFX>(Const::TOTAL_SFX + Const::TOTAL_PLAY_SFX));
    manager->PlaySound(static_cast<SFX>(-1));
    manager->PlayBGM(static_cast<BGM>(Const::TOTAL_BGM));
    // The one entry is the music's own start; none of the three bad values added a sound.
    ASSERT_EQ(sounds.size(), 1U);
    EXPECT_TRUE(player(manager->audioSourceBGM).isPlaying()) << "the music is left as it was";
}

// Steps last 0.02 s. The hit sounds at 0, is refused at 0 and at 0.04, and is accepted again at
// 0.10. That last result also shows that a refused call does not restart the gap, for only 0.06 s
// have passed since the refusal at 0.04.
TEST_F(AudioManagerTest, PacedSoundsKeepTheirGapOnGameTimeEachSoundOnItsOwn) {
    AudioManager* manager = preloaded();
    engine::Time& time = engine.time();
    const double gap = 0.1;
    EXPECT_TRUE(manager->PlaySoundPaced(SFX::HIT, 0.5f, gap)) << "the first knock sounds";
    EXPECT_FALSE(manager->PlaySoundPaced(SFX::HIT, 1.0f, gap)) << "a second one in the same step does not";
    EXPECT_TRUE(manager->PlaySoundPaced(SFX::FLIP, 1.0f, gap)) << "another sound has a gap of its own";
    runStep();
    runStep(); // 0.04 s
    EXPECT_FALSE(manager->PlaySoundPaced(SFX::HIT, 1.0f, gap));

    // Paused, game time stands still and so does the gap.
    time.setTimeScale(0.0f);
    // These ten steps would be 0.2 s at normal speed, twice the gap, so a gap kept on real time
    // would let the next hit through.
    for (int i = 0; i < 10; ++i) runStep();
    EXPECT_FALSE(manager->PlaySoundPaced(SFX::HIT, 1.0f, gap));
    time.setTimeScale(1.0f);
    // 0.04 s before the pause and 0.06 s after it: a gap that is exactly used up counts as over.
    for (int i = 0; i < 3; ++i) runStep(); // 0.1 s after the first
    EXPECT_TRUE(manager->PlaySoundPaced(SFX::HIT, 0.8f, gap));

    // Refused calls leave no trace, so three of the six calls appear.
    ASSERT_EQ(sounds.size(), 3U);
    EXPECT_EQ(sounds[0]["clip"], "Audio/SFX/hit");
    EXPECT_EQ(sounds[0]["volume"], 0.5);
    EXPECT_EQ(sounds[1]["clip"], "Audio/SFX/flip");
    EXPECT_EQ(sounds[2]["clip"], "Audio/SFX/hit");
    // 0.8 has no exact float value, hence the tolerance; 0.5 above has one and is compared
    // directly.
    EXPECT_NEAR(sounds[2]["volume"].get<double>(), 0.8, 1e-6);
}

} // namespace
