#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Component.h"
#include "platform/core/Time.h"

namespace engine {

class AudioSystem;

// A player of sound clips on a scene object. `Play` plays `clip` from its
// start (looping while `loop` is on); `PlayOneShot` lays further clips over it,
// each playing once to its end, as many at a time as are started. `mute`
// silences the source without stopping it: its sounds keep playing on and come
// back where they are when it is unmuted. Disabling the source, or
// deactivating its object, stops it.
//
// Every sound that starts is recorded in the trace as "sound" with its clip's
// resource path, the object's name and whether it loops and is muted.
//
// Sounds play on the run's unscaled clock (a pause screen that stops game time
// does not stop the music); the audio system's global pause holds them all.
class AudioSource : public Component {
public:
    AudioClipAsset clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f; // 0 to 1
    bool playOnAwake = true;

    // Plays `clip` from the start, replacing what an earlier Play started
    // (one-shots go on). An empty clip only stops that earlier sound.
    void Play();
    // Stops everything this source plays, one-shots included.
    void Stop();
    // Plays `oneShot` once over whatever is playing; never loops.
    void PlayOneShot(const AudioClipAsset& oneShot, float volumeScale = 1.0f);

    // Whether any sound of this source is playing (muted ones too).
    bool isPlaying() const { return !voices_.empty(); }
    // Seconds into the clip started with Play; 0 when it is not playing.
    double time() const;
    // Sounds of this source playing now, one-shots included.
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;

    struct Voice {
        AudioClipAsset clip;
        Ticks length = 0;   // 0 when it cannot be told
        Ticks position = 0; // real time played so far, within the current round when looping
        float volumeScale = 1.0f;
        bool oneShot = false;
        std::uint64_t startFrame = 0; // frame in which it started: it advances from the next one
        int channel = -1;             // mixer channel, while a device plays it
        bool channelLoops = false;    // the channel was started looping
        int appliedVolume = -1;       // mixer volume last set on the channel
        bool awaitsDevice = false;    // started during the global pause: goes to the device when it lifts
    };

    void startVoice(Voice voice);
    void stopVoices(bool oneShotsToo);

    std::vector<Voice> voices_;
};

} // namespace engine
