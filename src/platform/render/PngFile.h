#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

// Writes a picture of the screen as an opaque PNG file (no alpha). A write that fails at any point, closing the file
// included (a full disk often only shows there), is reported: false and the reason.
class PngFile {
public:
    static bool write(SDL_Surface* surface, const std::string& path, std::string& error);
};

} // namespace engine
