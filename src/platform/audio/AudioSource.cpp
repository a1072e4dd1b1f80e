/*
 * Keeps the sounds a source has started as a list of voices and hands them to the engine's audio
 * system when there is one. Play, PlayOneShot and onEnable lead to startVoice, which fills in
 * length and start frame, records the trace entry and then stores the voice. Stop, disabling and
 * destruction go through stopVoices, which lets the system take back the mixer channel before a
 * voice is erased. Positions are moved on by AudioSystem::advance, not here.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioWavInfo.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<AudioSource>("AudioSource")
                            .field("clip", &AudioSource::clip)
                            .field("loop", &AudioSource::loop)
                            .field("mute", &AudioSource::mute)
                            .field("volume", &AudioSource::volume)
                            .field("playOnAwake", &AudioSource::playOnAwake);
} // namespace

double AudioSource::time() const {
    for (const Voice& v : voices_) {
        // Play removes the earlier voice that is not a one-shot before adding its own, so at most
        // one voice matches.
        if (!v.oneShot) return ticksToSeconds(v.position);
    }
    return 0.0;
}

void AudioSource::Play() {
    // Comes before the checks, so an empty clip or a disabled source still ends the earlier sound.
    stopVoices(false);
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::warning("Cannot play a disabled audio source (" + object().name() + ")");
        return;
    }
    Voice v;
    v.clip = clip;
    startVoice(std::move(v));
}

void AudioSource::Stop() { stopVoices(true); }

void AudioSource::PlayOneShot(const AudioClipAsset& oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        Log::warning("Cannot play a disabled audio source (" + object().name() + ")");
        return;
    }
    Voice v;
    v.clip = oneShot;
    v.oneShot = true;
    v.volumeScale = std::max(0.0f, volumeScale);
    startVoice(std::move(v));
}

void AudioSource::startVoice(Voice voice) {
    Engine& e = engine();
    AudioSystem* system = AudioSystem::of(e);
    if (system) {
        voice.length = system->clipTicks(voice.clip);
    } else if (auto info = AudioWavInfo::read(voice.clip.file)) {
        voice.length = info->ticks();
    }
    voice.startFrame = e.time().frameCount();
    const bool loops = !voice.oneShot && loop;
    if (e.tracing()) {
        e.record("sound", {{"clip", voice.clip.path},
                           {"source", object().name()},
                           {"loop", loops},
                           {"muted", mute},
                           {"volume", std::round(voice.volumeScale * 1000.0) / 1000.0}});
    }
    // Stored before the system is told: voiceStarted writes the channel into the voice it gets,
    // which must be the element in the list.
    voices_.push_back(std::move(voice));
    if (system) system->voiceStarted(*this, voices_.back());
}

void AudioSource::stopVoices(bool oneShotsToo) {
    AudioSystem* system = AudioSystem::of(engine());
    std::erase_if(voices_, [&](Voice& v) {
        if (v.oneShot && !oneShotsToo) return false;
        if (system) system->voiceStopped(v);
        return true;
    });
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisable() { Stop(); }

void AudioSource::onDestroy() { Stop(); }

} // namespace engine
