#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

bool PngFile::write(SDL_Surface* surface, const std::string& path, std::string& error) {
    // A picture of the screen is opaque. Drawing see-through pieces (water, the
    // black-out cover) leaves the target's own alpha a little below full, which
    // a viewer would show as faint holes; the colours are already the blended
    // ones, so the alpha is left out.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!opaque) {
        error = "cannot write " + path + " (" + SDL_GetError() + ")";
        return false;
    }
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + " (" + SDL_GetError() + ")";
        SDL_FreeSurface(opaque);
        return false;
    }
    const bool encoded = IMG_SavePNG_RW(opaque, file, 0) == 0;
    SDL_FreeSurface(opaque);
    if (!encoded) error = "cannot write " + path + " (" + IMG_GetError() + ")";
    const bool closed = SDL_RWclose(file) == 0;
    if (encoded && !closed) error = "cannot write " + path + " (" + SDL_GetError() + ")";
    return encoded && closed;
}

} // namespace engine
