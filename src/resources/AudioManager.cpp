#include "resources/AudioManager.h"

#include "foundation/PreLoader.h"
#include "platform/AudioSource.h"
#include "platform/ComponentRegistry.h"
#include "platform/Settings.h"

namespace {
const bool registered = engine::ComponentRegistry::define<AudioManager>("AudioManager");

const char* const kSfxNames[Const::TOTAL_SFX] = {"click", "win", "lose", "leave", "pause",
                                                 "bounce", "particle", "wohoo", "water_splash"};
const char* const kBgmNames[Const::TOTAL_BGM] = {"bgm", "bonus"};
} // namespace

engine::Routine AudioManager::Preload() {
    engine::AudioSource* music = object().addComponent<engine::AudioSource>();
    music->playOnAwake = false;
    audioSourceBGM = music->ref<engine::AudioSource>();
    engine::AudioSource* effects = object().addComponent<engine::AudioSource>();
    effects->playOnAwake = false;
    audioSourceSFX = effects->ref<engine::AudioSource>();

    for (int i = 0; i < Const::TOTAL_SFX; ++i) {
        engine::AudioClipAsset kept;
        co_await Quillmoss::PreLoader::LoadAudio(Const::SFX_PATH + kSfxNames[i], [&kept](const engine::AudioClipAsset* clip) {
            if (clip) kept = *clip;
        });
        SFXClip[i] = kept;
    }
    for (int i = 0; i < Const::TOTAL_BGM; ++i) {
        engine::AudioClipAsset kept;
        co_await Quillmoss::PreLoader::LoadAudio(Const::BGM_PATH + kBgmNames[i], [&kept](const engine::AudioClipAsset* clip) {
            if (clip) kept = *clip;
        });
        BGMClip[i] = kept;
    }
}

void AudioManager::PlayBGM(Enums::BGM bgm) {
    engine::AudioSource* music = audioSourceBGM.get();
    if (!music) return;
    music->loop = true;
    music->clip = BGMClip[static_cast<int>(bgm)];
    music->Play();
}

void AudioManager::PlaySound(Enums::SFX sfx) {
    engine::AudioSource* effects = audioSourceSFX.get();
    if (!effects) return;
    const engine::AudioClipAsset& clip = SFXClip[static_cast<int>(sfx)];
    effects->clip = clip;
    effects->loop = false;
    if (clip) effects->PlayOneShot(clip);
}

void AudioManager::MuteSound(bool sound) {
    engine::settings().setInt("MuteSFX", sound ? 0 : 1);
    if (engine::AudioSource* effects = audioSourceSFX.get()) effects->mute = sound;
}

void AudioManager::MuteBGM(bool sound) {
    engine::settings().setInt("MuteBGM", sound ? 0 : 1);
    if (engine::AudioSource* music = audioSourceBGM.get()) music->mute = sound;
}
