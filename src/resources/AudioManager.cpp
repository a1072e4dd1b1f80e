/*
 * Fills two clip tables at start-up and then plays from them by index: the integer value of a
 * sound or track both picks its file name and is its slot in the table. Preload has to run first,
 * since it makes the two players; until then the play calls find an empty reference and return
 * silently. The mute calls write the stored switch and set the player's flag, and the stored
 * switches are read back as soon as the players exist.
 */
#include "resources/AudioManager.h"

#include "foundation/PreLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"

namespace {

const bool registered = engine::ComponentRegistry::define<AudioManager>("AudioManager");

// Both players live on the manager's object and play only when the manager
// tells them to.
engine::AudioSource* addPlayer(engine::SceneObject& holder) {
    engine::AudioSource* player = holder.addComponent<engine::AudioSource>();
    player->playOnAwake = false;
    return player;
}

// Loads the clip at `path` (an empty clip when there is none) and decodes it
// now, so that playing it later loads nothing.
engine::Routine loadClip(std::string path, engine::AudioClipAsset& into) {
    // The clip is gathered in a local and reaches the table only after the prepare step, so a slot
    // stays empty while its sound is still loading. A null result leaves `kept` as the empty clip.
    engine::AudioClipAsset kept;
    co_await Quillmoss::PreLoader::LoadAudio(std::move(path), [&kept](const engine::AudioClipAsset* clip) {
        if (clip) kept = *clip;
    });
    if (engine::AudioSystem* audio = engine::AudioSystem::current()) audio->prepare(kept);
    into = kept;
}

template <class Table>
bool inTable(const Table& table, int index) {
    // The sign is tested before the cast, because -1 cast to std::size_t becomes a huge number.
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

} // namespace

std::string AudioManager::SBSFX(int tag) {
    switch (static_cast<Enums::SFX>(tag)) {
        case Enums::SFX::CLICK: return "click";
        case Enums::SFX::WIN: return "win";
        case Enums::SFX::LOSE: return "lose";
        case Enums::SFX::EXIT: return "leave";
        case Enums::SFX::PAUSE: return "pause";
        case Enums::SFX::BOUNCE: return "bounce";
        case Enums::SFX::PARTICLE: return "particle";
        case Enums::SFX::WOHOO: return "wohoo";
        case Enums::SFX::WATER_SPLASH: return "water_splash";
        case Enums::SFX::HIT: return "hit";
        case Enums::SFX::FLIP: return "flip";
        case Enums::SFX::DROP: return "drop";
        case Enums::SFX::LAND: return "land";
    }
    return "";
}

std::string AudioManager::SBBGM(int tag) {
    switch (static_cast<Enums::BGM>(tag)) {
        case Enums::BGM::BGM: return "bgm";
        case Enums::BGM::BONUS: return "bonus";
    }
    return "";
}

engine::Routine AudioManager::Preload() {
    audioSourceBGM = addPlayer(object())->ref<engine::AudioSource>();
    audioSourceSFX = addPlayer(object())->ref<engine::AudioSource>();
    ApplyStoredSwitches();

    // These loads are started but not awaited, so they overlap the chain below. Each writes its
    // own slot of a fixed array, whose elements do not move while the routines hold references to
    // them.
    for (int i = Const::TOTAL_SFX; i < Const::TOTAL_SFX + Const::TOTAL_PLAY_SFX; ++i) {
        startRoutine(loadClip(Const::SFX_PATH + SBSFX(i), SFXClip[i]));
    }
    for (int i = 0; i < Const::TOTAL_SFX; ++i) co_await loadClip(Const::SFX_PATH + SBSFX(i), SFXClip[i]);
    for (int i = 0; i < Const::TOTAL_BGM; ++i) co_await loadClip(Const::BGM_PATH + SBBGM(i), BGMClip[i]);
}

void AudioManager::PlayBGM(Enums::BGM bgm) {
    engine::AudioSource* music = audioSourceBGM.get();
    const int index = static_cast<int>(bgm);
    if (!music || !inTable(BGMClip, index)) return;
    music->loop = true;
    music->clip = BGMClip[static_cast<std::size_t>(index)];
    music->Play();
}

void AudioManager::PlaySound(Enums::SFX sfx, float volume) {
    engine::AudioSource* effects = audioSourceSFX.get();
    const int index = static_cast<int>(sfx);
    if (!effects || !inTable(SFXClip, index)) return;
    const engine::AudioClipAsset& clip = SFXClip[static_cast<std::size_t>(index)];
    effects->clip = clip;
    effects->loop = false;
    effects->PlayOneShot(clip, volume);
}

bool AudioManager::PlaySoundPaced(Enums::SFX sfx, float volume, double minGap) {
    const int index = static_cast<int>(sfx);
    if (!inTable(SFXClip, index)) return false;
    const auto slot = static_cast<std::size_t>(index);
    const double now = engine().time().time();
    // A refused call leaves the stamp alone, so refusals do not stretch the gap. With `minGap` 0.1
    // and a start at 5.00, a call at 5.06 is refused and one at 5.12 plays. Direct calls to
    // PlaySound neither check nor set the stamp.
    if (pacedAt_[slot] && now - *pacedAt_[slot] < minGap) return false;
    pacedAt_[slot] = now;
    PlaySound(sfx, volume);
    return true;
}

void AudioManager::MuteSound(bool sound) {
    engine::settings().setInt("MuteSFX", sound ? 0 : 1);
    if (engine::AudioSource* effects = audioSourceSFX.get()) effects->mute = sound;
}

void AudioManager::ApplyStoredSwitches() {
    const engine::SettingsStore& stored = engine::settings();
    // The default of 1 leaves both players audible when nothing has been stored yet.
    if (engine::AudioSource* effects = audioSourceSFX.get()) effects->mute = stored.getInt("MuteSFX", 1) == 0;
    if (engine::AudioSource* music = audioSourceBGM.get()) music->mute = stored.getInt("MuteBGM", 1) == 0;
}

void AudioManager::MuteBGM(bool sound) {
    engine::settings().setInt("MuteBGM", sound ? 0 : 1);
    if (engine::AudioSource* music = audioSourceBGM.get()) music->mute = sound;
}
