#pragma once

#include <array>
#include <string>

#include "foundation/Const.h"
#include "foundation/Enums.h"
#include "foundation/SingletonComponent.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class AudioSource;
}

// The game's music and sound effects. Start-up loads every clip once into the two
// tables; afterwards the game names a sound by its SFX or BGM member and the
// manager plays it on one of its two players: the music player loops one track
// at a time, the effects player lays one-shots over each other. The sound switch
// of the menu mutes both players and remembers its choice in the settings.
class AudioManager : public SingletonComponent<AudioManager> {
public:
    std::array<engine::AudioClipAsset, Const::TOTAL_SFX> SFXClip;
    std::array<engine::AudioClipAsset, Const::TOTAL_BGM> BGMClip;
    engine::Ref<engine::AudioSource> audioSourceBGM;
    engine::Ref<engine::AudioSource> audioSourceSFX;

    // Adds the music player, then the effects player, to this object and loads
    // the clips one after another (effects in SFX order, then music), each load
    // taking one physics step; ends when the last clip is in its table. A missing
    // clip leaves its slot empty, and playing it later plays nothing.
    engine::Routine Preload();

    // Switches the music to `bgm`, looping, from its start.
    void PlayBGM(Enums::BGM bgm);
    // Plays `sfx` once over whatever the effects player is playing.
    void PlaySound(Enums::SFX sfx);
    // true mutes the effects (stored as "MuteSFX" 0), false unmutes them ("MuteSFX" 1).
    void MuteSound(bool sound);
    // true mutes the music (stored as "MuteBGM" 0), false unmutes it ("MuteBGM" 1).
    // Muted music keeps playing silently and is heard again where it has got to.
    void MuteBGM(bool sound);

private:
    // The clip file names; empty text for a value outside the enumeration.
    static std::string SBSFX(int tag);
    static std::string SBBGM(int tag);
};
