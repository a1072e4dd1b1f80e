// SDL_ttf, opened the first time a text is drawn (never in a headless run without a
// screenshot). When it cannot be opened every function fails as SDL_ttf itself fails,
// with the reason as SDL's error (TTF_GetError).

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/libraries/Libraries.h"

namespace engine {

SharedLibrary& ttfLibrary() {
    // Never destroyed: textures, fonts and windows may be let go while the process ends.
    static SharedLibrary* library = new SharedLibrary("libSDL2_ttf-2.0.so.0");
    return *library;
}

} // namespace engine

namespace {

template <class F>
F* ttfFunction(const char* name) {
    return engine::ttfLibrary().function<F>(name);
}

void unavailable() { SDL_SetError("%s", engine::ttfLibrary().error().c_str()); }

} // namespace

int TTF_Init(void) {
    static auto* const f = ttfFunction<decltype(TTF_Init)>("TTF_Init");
    if (!f) return unavailable(), -1;
    return f();
}

int TTF_WasInit(void) {
    static auto* const f = ttfFunction<decltype(TTF_WasInit)>("TTF_WasInit");
    return f ? f() : 0;
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
    static auto* const f = ttfFunction<decltype(TTF_OpenFont)>("TTF_OpenFont");
    if (!f) return unavailable(), nullptr;
    return f(file, ptsize);
}

void TTF_CloseFont(TTF_Font* font) {
    static auto* const f = ttfFunction<decltype(TTF_CloseFont)>("TTF_CloseFont");
    if (f) f(font);
}

void TTF_SetFontHinting(TTF_Font* font, int hinting) {
    static auto* const f = ttfFunction<decltype(TTF_SetFontHinting)>("TTF_SetFontHinting");
    if (f) f(font, hinting);
}

void TTF_SetFontWrappedAlign(TTF_Font* font, int align) {
    static auto* const f = ttfFunction<decltype(TTF_SetFontWrappedAlign)>("TTF_SetFontWrappedAlign");
    if (f) f(font, align);
}

SDL_Surface* TTF_RenderUTF8_Blended_Wrapped(TTF_Font* font, const char* text, SDL_Color fg, Uint32 wrapLength) {
    static auto* const f = ttfFunction<decltype(TTF_RenderUTF8_Blended_Wrapped)>("TTF_RenderUTF8_Blended_Wrapped");
    if (!f) return unavailable(), nullptr;
    return f(font, text, fg, wrapLength);
}
