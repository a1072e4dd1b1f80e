/*
 * Runs the clock of every started voice and, when a device is open, mirrors the voices onto
 * SDL_mixer channels. A source reports a new voice through voiceStarted, which lists the source in
 * playing_ and starts a channel; advance then moves positions, ends or wraps voices and brings
 * volume and looping up to date. Voice positions come from the engine's real ticks and not from
 * the mixer, so sounds end in the same frame with or without a device. Lengths and decoded chunks
 * are cached per file in clips_, and channelTaken_ tells which channels belong to a voice. The
 * voices themselves live in their sources, so playing_ holds only references that may have gone
 * empty.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioWavInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// ALSA prints its own complaints to stderr while SDL probes for a sound card
// (a dozen lines on a machine without one). The reason reaches our one warning
// through SDL's error text, so ALSA's lines are dropped.
extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Must run before SDL opens the audio device, since ALSA's messages come during that probing. Only
// the first call does anything; without the library or the symbol it quietly changes nothing.
void quietenAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&ignoreAlsaError);
    // Kept loaded: SDL opens the same library and the handler must stay in place.
}

// Clamps to 0..1 and scales to SDL_mixer's 0..128, so 0.5 gives 64 and anything above 1 gives 128.
int mixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

} // namespace

// Starting lastRealTicks_ at the current time keeps the first advance from counting time that
// passed before the system existed. With DeviceAfterFirstFrame the device waits for advance: a
// system built at frame 0 opens it at frame 2 or later.
AudioSystem::AudioSystem(Engine& engine, Output output) : engine_(engine), lastRealTicks_(engine.time().realTicks()) {
    engine_.join(kSlot, *this);
    if (output == Output::Device) openDevice();
    deviceWanted_ = output == Output::DeviceAfterFirstFrame;
    openAtFrame_ = engine.time().frameCount() + 2;
}

AudioSystem::~AudioSystem() {
    engine_.leave(*this);
    for (const Ref<AudioSource>& ref : playing_) {
        if (AudioSource* s = ref.get()) {
            // Voices can outlive the system in their sources, so they must not keep channel
            // numbers of a mixer that is about to close.
            for (AudioSource::Voice& v : s->voices_) v.channel = -1;
        }
    }
    closeDevice();
}

AudioSystem* AudioSystem::of(const Engine& engine) { return engine.joined<AudioSystem>(); }

AudioSystem* AudioSystem::current() {
    Engine* e = Engine::currentOrNull();
    return e ? of(*e) : nullptr;
}

void AudioSystem::setPaused(bool paused) {
    AudioSystem* s = current();
    if (!s || s->paused_ == paused) return;
    s->paused_ = paused;
    s->applyPause(paused);
}

bool AudioSystem::paused() {
    AudioSystem* s = current();
    return s && s->paused_;
}

void AudioSystem::openDevice() {
    quietenAlsa();
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        reason = Mix_GetError();
        // Undoes the SDL_InitSubSystem above; deviceOpen_ stays false, so closeDevice will not do
        // it later.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!reason.empty()) {
        Log::playerWarning("No audio device could be opened (" + reason + "); the game goes on without sound");
        return;
    }
    deviceOpen_ = true;
    Mix_AllocateChannels(32);
    channelTaken_.assign(32, false);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::info("Sound through " + std::string(driver ? driver : "an unnamed driver") + " at " + std::to_string(rate) +
              " Hz, " + std::to_string(channels) + " channels");
}

void AudioSystem::closeDevice() {
    if (!deviceOpen_) return;
    // Channels are halted before their chunks are freed, and chunks are freed before the mixer
    // closes, so no channel plays freed memory.
    Mix_HaltChannel(-1);
    for (auto& [file, entry] : clips_) {
        if (entry.chunk) Mix_FreeChunk(entry.chunk);
        entry.chunk = nullptr;
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen_ = false;
}

// Keyed by file, so clips with different resource paths but the same file share one length and one
// chunk. A first request creates an empty entry.
AudioSystem::ClipEntry& AudioSystem::entryFor(const AudioClipAsset& clip) { return clips_[clip.file.string()]; }

void AudioSystem::readLength(const AudioClipAsset& clip, ClipEntry& entry) {
    if (entry.lengthRead) return;
    // Set before trying, so a file whose length cannot be told is read and warned about once; its
    // length then stays 0.
    entry.lengthRead = true;
    if (auto info = AudioWavInfo::read(clip.file)) {
        entry.length = info->ticks();
        return;
    }
    // Not a WAV file: only the decoded sound can tell.
    if (Mix_Chunk* chunk = chunkFor(clip, entry)) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
        if (rate > 0 && frameBytes > 0) {
            // Bytes to sample frames to ticks: 176400 bytes of 16-bit stereo are 44100 frames, at
            // 44100 Hz exactly one second. Multiplying before dividing keeps the fractions of a
            // second.
            entry.length = static_cast<Ticks>(chunk->alen / static_cast<Uint32>(frameBytes)) * kTicksPerSecond / rate;
        }
        return;
    }
    Log::warning("Cannot tell how long the sound clip " + clip.path + " plays (" + clip.file.string() + ")");
}

Mix_Chunk* AudioSystem::chunkFor(const AudioClipAsset& clip, ClipEntry& entry) {
    // Returns before decodeTried is set, so a clip asked for while no device is open can still be
    // decoded once one is.
    if (!deviceOpen_) return nullptr;
    if (!entry.decodeTried) {
        entry.decodeTried = true;
        entry.chunk = Mix_LoadWAV(clip.file.string().c_str());
        if (!entry.chunk) Log::warning("Cannot decode the sound clip " + clip.path + " (" + Mix_GetError() + ")");
    }
    return entry.chunk;
}

Ticks AudioSystem::clipTicks(const AudioClipAsset& clip) {
    if (!clip) return 0;
    ClipEntry& entry = entryFor(clip);
    readLength(clip, entry);
    return entry.length;
}

void AudioSystem::prepare(const AudioClipAsset& clip) {
    if (!clip) return;
    ClipEntry& entry = entryFor(clip);
    readLength(clip, entry);
    chunkFor(clip, entry);
    // Remembers the clip while the device is still to come; advance decodes it right after
    // opening.
    if (deviceWanted_) entry.preparedEarly = clip;
}

// Finds a channel that no voice holds and that is silent. Both tests are needed: a finished voice
// gives its channel back while the sound may still be running out, and a voice can hold a channel
// that has fallen silent. When all are busy the count doubles, and the first new channel is
// returned (32 grow to 64, giving 32); -1 means the mixer could not grow.
int AudioSystem::freeChannel() {
    const int count = Mix_AllocateChannels(-1);
    channelTaken_.resize(static_cast<std::size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        if (!channelTaken_[static_cast<std::size_t>(i)] && !Mix_Playing(i)) return i;
    }
    const int grown = Mix_AllocateChannels(count * 2);
    channelTaken_.resize(static_cast<std::size_t>(grown), false);
    return grown > count ? count : -1;
}

void AudioSystem::voiceStarted(AudioSource& source, AudioSource::Voice& voice) {
    // A source is listed once however many voices it has, or advance would move its voices twice
    // per frame. It is listed without a device too, since the clock runs regardless.
    if (std::none_of(playing_.begin(), playing_.end(), [&](const Ref<AudioSource>& r) { return r.get() == &source; })) {
        playing_.push_back(source.ref<AudioSource>());
    }
    if (!deviceOpen_) return;
    // A channel started and paused at once may still be mixed for a moment in
    // between; during the pause the sound waits off the device instead.
    if (paused_) {
        voice.awaitsDevice = true;
        return;
    }
    startChannel(source, voice);
}

void AudioSystem::startChannel(const AudioSource& source, AudioSource::Voice& voice) {
    voice.awaitsDevice = false;
    Mix_Chunk* chunk = chunkFor(voice.clip, entryFor(voice.clip));
    if (!chunk) return;
    const int channel = freeChannel();
    if (channel < 0) return;
    voice.channelLoops = !voice.oneShot && source.loop;
    // No real mixer volume is -1, so applyVolume is sure to set one. That happens before playing,
    // so the sound does not begin at the volume the channel's last user left.
    voice.appliedVolume = -1;
    voice.channel = channel;
    applyVolume(source, voice);
    if (Mix_PlayChannel(channel, chunk, voice.channelLoops ? -1 : 0) < 0) {
        voice.channel = -1;
        return;
    }
    channelTaken_[static_cast<std::size_t>(channel)] = true;
}

int AudioSystem::deviceChannelsPlaying() const { return deviceOpen_ ? Mix_Playing(-1) : 0; }

void AudioSystem::voiceStopped(AudioSource::Voice& voice) {
    if (voice.channel >= 0 && deviceOpen_) Mix_HaltChannel(voice.channel);
    releaseChannel(voice);
}

void AudioSystem::releaseChannel(AudioSource::Voice& voice) {
    // Only the bookkeeping is cleared here; the mixer channel is not halted, so a finished sound
    // can run out.
    if (voice.channel >= 0 && static_cast<std::size_t>(voice.channel) < channelTaken_.size()) {
        channelTaken_[static_cast<std::size_t>(voice.channel)] = false;
    }
    voice.channel = -1;
}

// Called for each voice with a channel on every advance, which is how changes to mute and volume
// reach a playing sound. The mixer is only touched when the result differs: volume 0.5 with scale
// 0.5 gives 32, set once.
void AudioSystem::applyVolume(const AudioSource& source, AudioSource::Voice& voice) {
    if (voice.channel < 0 || !deviceOpen_) return;
    const int wanted = source.mute ? 0 : mixerVolume(source.volume * voice.volumeScale);
    if (wanted == voice.appliedVolume) return;
    voice.appliedVolume = wanted;
    Mix_Volume(voice.channel, wanted);
}

void AudioSystem::applyPause(bool paused) {
    if (!deviceOpen_) return;
    for (const Ref<AudioSource>& ref : playing_) {
        AudioSource* s = ref.get();
        if (!s) continue;
        for (AudioSource::Voice& v : s->voices_) {
            if (!paused && v.awaitsDevice) {
                // Started during the pause, so there is no paused channel to resume; it begins
                // playing now.
                startChannel(*s, v);
                continue;
            }
            if (v.channel < 0) continue;
            if (paused)
                Mix_Pause(v.channel);
            else
                Mix_Resume(v.channel);
        }
    }
}

void AudioSystem::advance(float /*gameDt*/, float /*realDt*/) {
    const std::uint64_t frame = engine_.time().frameCount();
    if (deviceWanted_ && frame >= openAtFrame_) {
        deviceWanted_ = false;
        openDevice();
        for (auto& [file, entry] : clips_) {
            if (entry.preparedEarly) chunkFor(*entry.preparedEarly, entry);
            entry.preparedEarly.reset();
        }
    }
    // Sounds play on real time: the time scale slows the game, not the music.
    // Counted in whole ticks, so a clip ends in exactly the frame its length says.
    const Ticks now = engine_.time().realTicks();
    // lastRealTicks_ moves on during the pause too, so the paused time is not added in one jump
    // when the pause lifts.
    const Ticks dt = paused_ ? 0 : now - lastRealTicks_;
    lastRealTicks_ = now;
    for (std::size_t i = 0; i < playing_.size();) {
        AudioSource* source = playing_[i].get();
        if (!source) {
            playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        std::erase_if(source->voices_, [&](AudioSource::Voice& v) {
            const bool loops = !v.oneShot && source->loop;
            // A voice does not move in the frame it started, as dt also covers time before the
            // start.
            if (v.startFrame != frame && dt > 0) {
                v.position += dt;
                if (v.position >= v.length) {
                    // A length of 0 ends even a looping voice here, which also keeps the modulo
                    // below from dividing by zero.
                    if (!loops || v.length <= 0) {
                        // Done: the channel (if any) runs out by itself; it is free once it has.
                        releaseChannel(v);
                        return true;
                    }
                    // Keeps the overshoot, so loops do not drift: length 1000, position 990 and dt
                    // 30 give 20.
                    v.position %= v.length;
                    // Looping was switched on after the channel started playing once.
                    if (v.channel >= 0 && !v.channelLoops && deviceOpen_ && !Mix_Playing(v.channel)) {
                        if (Mix_Chunk* chunk = chunkFor(v.clip, entryFor(v.clip))) {
                            Mix_PlayChannel(v.channel, chunk, -1);
                            v.channelLoops = true;
                        }
                    }
                }
            }
            if (v.channel >= 0 && deviceOpen_) {
                if (v.channelLoops && !loops) {
                    // Looping was switched off: let the channel finish the round it is in.
                    const double left = ticksToSeconds(std::max<Ticks>(0, v.length - v.position));
                    // The mixer counts in milliseconds, so 0.25 s left gives 250. At least 1 is
                    // passed because 0 would set no limit and the channel would loop on.
                    Mix_ExpireChannel(v.channel, std::max(1, static_cast<int>(std::lround(left * 1000.0))));
                    v.channelLoops = false;
                }
                applyVolume(*source, v);
            }
            return false;
        });
        // A source without voices leaves the list until voiceStarted adds it again. The index
        // stays put because the next source has moved into this place.
        if (source->voices_.empty()) {
            playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

} // namespace engine
