#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

bool PngFile::write(SDL_Surface* surface, const std::string& path, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + " (" + SDL_GetError() + ")";
        return false;
    }
    const bool encoded = IMG_SavePNG_RW(surface, file, 0) == 0;
    if (!encoded) error = "cannot write " + path + " (" + IMG_GetError() + ")";
    const bool closed = SDL_RWclose(file) == 0;
    if (encoded && !closed) error = "cannot write " + path + " (" + SDL_GetError() + ")";
    return encoded && closed;
}

} // namespace engine
