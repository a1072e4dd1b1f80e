#pragma once

#include <array>

#include "foundation/Const.h"
#include "foundation/Enums.h"
#include "foundation/SingletonComponent.h"
#include "platform/AudioClipAsset.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace engine {
class AudioSource;
}

// Music and sound effects: loads the clips at start-up and plays them on two players.
class AudioManager : public SingletonComponent<AudioManager> {
public:
    std::array<engine::AudioClipAsset, Const::TOTAL_SFX> SFXClip;
    std::array<engine::AudioClipAsset, Const::TOTAL_BGM> BGMClip;
    engine::Ref<engine::AudioSource> audioSourceBGM;
    engine::Ref<engine::AudioSource> audioSourceSFX;

    // Makes the two players and loads every clip; ends when the last clip is loaded.
    engine::Routine Preload();
    void PlayBGM(Enums::BGM bgm);
    void PlaySound(Enums::SFX sfx);
    void MuteSound(bool sound);
    void MuteBGM(bool sound);
};
