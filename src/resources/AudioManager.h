#pragma once

#include <array>
#include <optional>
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
    std::array<engine::AudioClipAsset, Const::TOTAL_SFX + Const::TOTAL_PLAY_SFX> SFXClip;
    std::array<engine::AudioClipAsset, Const::TOTAL_BGM> BGMClip;
    engine::Ref<engine::AudioSource> audioSourceBGM;
    engine::Ref<engine::AudioSource> audioSourceSFX;

    // Adds the music player, then the effects player, to this object and loads
    // the clips one after another (effects in SFX order, then music), each load
    // taking one physics step; ends when the last clip is in its table. A missing
    // clip leaves its slot empty, and playing it later plays nothing. The
    // play-field sounds load side by side with the first clip, so the chain
    // takes as many steps as it always did (stored winning inputs rely on that).
    engine::Routine Preload();

    // Switches the music to `bgm`, looping, from its start.
    void PlayBGM(Enums::BGM bgm);
    // Plays `sfx` once over whatever the effects player is playing, at `volume`
    // (0 to 1) of the player's level.
    void PlaySound(Enums::SFX sfx, float volume = 1.0f);
    // Plays `sfx` unless it started less than `minGap` seconds of game time ago,
    // so that a burst of contacts (an egg rolling along a plank) does not buzz.
    // Returns whether it played.
    bool PlaySoundPaced(Enums::SFX sfx, float volume, double minGap);
    // true mutes the effects (stored as "MuteSFX" 0), false unmutes them ("MuteSFX" 1).
    void MuteSound(bool sound);
    // true mutes the music (stored as "MuteBGM" 0), false unmutes it ("MuteBGM" 1).
    // Muted music keeps playing silently and is heard again where it has got to.
    void MuteBGM(bool sound);
    // Mutes the players as the stored switches say ("MuteSFX", "MuteBGM"; 0 is
    // off), writing nothing. Done as the players are made, before any sound.
    void ApplyStoredSwitches();

private:
    // Game time each sound last started by PlaySoundPaced.
    std::array<std::optional<double>, Const::TOTAL_SFX + Const::TOTAL_PLAY_SFX> pacedAt_{};

    // The clip file names; empty text for a value outside the enumeration.
    static std::string SBSFX(int tag);
    static std::string SBBGM(int tag);
};
