#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/core/SystemTable.h"
#include "platform/core/Time.h"

struct Mix_Chunk;

namespace engine {

class Engine;

// Sound for one engine. With an audio device it mixes the audio sources' sounds
// through SDL_mixer; without one (headless runs, or a machine with no sound card,
// which it reports with one warning) it runs silent and only keeps time. Either
// way every sound plays for exactly its clip's length on the run's unscaled clock,
// so what the game sees (isPlaying, positions, the trace) is the same.
//
// Joins the engine's frame on construction and leaves it when destroyed; one per
// engine (a second one is not found by of()). Main thread only.
class AudioSystem : public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Audio;

    // DeviceAfterFirstFrame opens the device as the second frame begins, so a window
    // shows its first picture without waiting for the sound server; clips prepared
    // before are decoded as it opens.
    enum class Output { Silent, Device, DeviceAfterFirstFrame };

    AudioSystem(Engine& engine, Output output);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The audio system of an engine, or null.
    static AudioSystem* of(const Engine& engine);
    // The audio system of the current engine, or null.
    static AudioSystem* current();

    // The global pause of all sound (of the current engine's audio system):
    // everything playing holds where it is, sounds started meanwhile wait at
    // their start, and lifting it lets them all go on.
    static void setPaused(bool paused);
    static bool paused();

    bool deviceOpen() const { return deviceOpen_; }
    // Mixer channels busy with a sound now (paused ones too); 0 without a device.
    int deviceChannelsPlaying() const;

    // The clip's length in seconds (from its WAV header, or the decoded sound);
    // 0 when it cannot be told.
    double clipLength(const AudioClipAsset& clip) { return ticksToSeconds(clipTicks(clip)); }
    Ticks clipTicks(const AudioClipAsset& clip);
    // Learns the clip's length and, with a device, decodes it now, so that
    // playing it later loads nothing.
    void prepare(const AudioClipAsset& clip);

    void advance(float gameDt, float realDt) override;

private:
    friend class AudioSource;

    struct ClipEntry {
        Ticks length = 0;
        bool lengthRead = false;
        Mix_Chunk* chunk = nullptr;
        bool decodeTried = false;
        std::optional<AudioClipAsset> preparedEarly; // prepared before the device opened
    };

    ClipEntry& entryFor(const AudioClipAsset& clip);
    void readLength(const AudioClipAsset& clip, ClipEntry& entry);
    Mix_Chunk* chunkFor(const AudioClipAsset& clip, ClipEntry& entry);

    // Called by the sources.
    void voiceStarted(AudioSource& source, AudioSource::Voice& voice);
    void voiceStopped(AudioSource::Voice& voice);
    void startChannel(const AudioSource& source, AudioSource::Voice& voice);

    void openDevice();
    void closeDevice();
    int freeChannel();
    void releaseChannel(AudioSource::Voice& voice);
    void applyVolume(const AudioSource& source, AudioSource::Voice& voice);
    void applyPause(bool paused);

    Engine& engine_;
    bool deviceOpen_ = false;
    bool deviceWanted_ = false;     // opened as the second frame since construction begins
    std::uint64_t openAtFrame_ = 0; // that frame's number
    bool paused_ = false;
    Ticks lastRealTicks_ = 0;
    std::unordered_map<std::string, ClipEntry> clips_; // by file
    std::vector<Ref<AudioSource>> playing_;            // sources with sounds, in the order they began
    std::vector<bool> channelTaken_;
};

} // namespace engine
