// SDL_mixer, opened when the audio device is first opened (never in a headless
// run). When it cannot be opened every function fails as SDL_mixer itself fails
// without a device, with the reason as SDL's error (Mix_GetError).

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/libraries/Libraries.h"

namespace engine {

// The static is built on the first call and shared by all the functions below.
SharedLibrary& mixerLibrary() {
    static SharedLibrary library("libSDL2_mixer-2.0.so.0");
    return library;
}

} // namespace engine

namespace {

// F is the function's type, taken with decltype from SDL_mixer's header, so the pointer has the
// declared signature. The name string is not checked against it and must be kept in step by hand.
template <class F>
F* mixerFunction(const char* name) {
    return engine::mixerLibrary().function<F>(name);
}

// The reason is passed through "%s" so that a percent sign in it is not read as a format.
void unavailable() { SDL_SetError("%s", engine::mixerLibrary().error().c_str()); }

} // namespace

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    // The lookup runs once and its result is kept, null included, so a failed lookup is not tried
    // again.
    static auto* const f = mixerFunction<decltype(Mix_OpenAudio)>("Mix_OpenAudio");
    // The comma runs unavailable() first and then returns -1.
    if (!f) return unavailable(), -1;
    return f(frequency, format, channels, chunksize);
}

void Mix_CloseAudio(void) {
    static auto* const f = mixerFunction<decltype(Mix_CloseAudio)>("Mix_CloseAudio");
    if (f) f();
}

int Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
    static auto* const f = mixerFunction<decltype(Mix_QuerySpec)>("Mix_QuerySpec");
    // Zero is the answer for "no device open". The outputs are cleared as well, so a caller that
    // skips the result reads no stale values; null outputs are allowed.
    if (f) return f(frequency, format, channels);
    if (frequency) *frequency = 0;
    if (format) *format = 0;
    if (channels) *channels = 0;
    return unavailable(), 0;
}

int Mix_AllocateChannels(int numchans) {
    static auto* const f = mixerFunction<decltype(Mix_AllocateChannels)>("Mix_AllocateChannels");
    if (!f) return unavailable(), 0;
    return f(numchans);
}

Mix_Chunk* Mix_LoadWAV(const char* file) {
    static auto* const f = mixerFunction<decltype(Mix_LoadWAV)>("Mix_LoadWAV");
    if (!f) return unavailable(), nullptr;
    return f(file);
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
    static auto* const f = mixerFunction<decltype(Mix_FreeChunk)>("Mix_FreeChunk");
    if (f) f(chunk);
}

int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
    static auto* const f = mixerFunction<decltype(Mix_PlayChannel)>("Mix_PlayChannel");
    if (!f) return unavailable(), -1;
    return f(channel, chunk, loops);
}

int Mix_Playing(int channel) {
    static auto* const f = mixerFunction<decltype(Mix_Playing)>("Mix_Playing");
    // From here on a missing library gives a neutral 0, here "nothing playing", and sets no error.
    return f ? f(channel) : 0;
}

int Mix_HaltChannel(int channel) {
    static auto* const f = mixerFunction<decltype(Mix_HaltChannel)>("Mix_HaltChannel");
    return f ? f(channel) : 0;
}

int Mix_ExpireChannel(int channel, int ticks) {
    static auto* const f = mixerFunction<decltype(Mix_ExpireChannel)>("Mix_ExpireChannel");
    return f ? f(channel, ticks) : 0;
}

int Mix_Volume(int channel, int volume) {
    static auto* const f = mixerFunction<decltype(Mix_Volume)>("Mix_Volume");
    return f ? f(channel, volume) : 0;
}

void Mix_Pause(int channel) {
    static auto* const f = mixerFunction<decltype(Mix_Pause)>("Mix_Pause");
    if (f) f(channel);
}

void Mix_Resume(int channel) {
    static auto* const f = mixerFunction<decltype(Mix_Resume)>("Mix_Resume");
    if (f) f(channel);
}
