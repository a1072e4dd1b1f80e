// SDL_image, opened the first time a picture is decoded or written. When it
// cannot be opened every function fails as SDL_image itself fails, with the
// reason as SDL's error (IMG_GetError).

#include <SDL.h>
#include <SDL_image.h>

#include "platform/libraries/Libraries.h"

namespace engine {

SharedLibrary& imageLibrary() {
    static SharedLibrary library("libSDL2_image-2.0.so.0");
    return library;
}

} // namespace engine

namespace {

template <class F>
F* imageFunction(const char* name) {
    return engine::imageLibrary().function<F>(name);
}

void unavailable() { SDL_SetError("%s", engine::imageLibrary().error().c_str()); }

} // namespace

SDL_Surface* IMG_Load(const char* file) {
    static auto* const f = imageFunction<decltype(IMG_Load)>("IMG_Load");
    if (!f) return unavailable(), nullptr;
    return f(file);
}

SDL_Surface* IMG_LoadSVG_RW(SDL_RWops* src) {
    static auto* const f = imageFunction<decltype(IMG_LoadSVG_RW)>("IMG_LoadSVG_RW");
    if (!f) return unavailable(), nullptr;
    return f(src);
}

SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
    static auto* const f = imageFunction<decltype(IMG_LoadSizedSVG_RW)>("IMG_LoadSizedSVG_RW");
    if (!f) return unavailable(), nullptr;
    return f(src, width, height);
}

int IMG_SavePNG_RW(SDL_Surface* surface, SDL_RWops* dst, int freedst) {
    static auto* const f = imageFunction<decltype(IMG_SavePNG_RW)>("IMG_SavePNG_RW");
    if (!f) {
        // The library would have closed the stream it was handed.
        if (freedst && dst) SDL_RWclose(dst);
        return unavailable(), -1;
    }
    return f(surface, dst, freedst);
}
