#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class TextureCache;

// A picture drawn in memory: an RGBA surface of a given size with SDL's software
// renderer on it. Needs no video device, so it works headless and without a display.
// Holds the texture cache of its renderer, so drawing into it again reuses textures.
class OffscreenTarget {
public:
    struct Pixel {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Pixel&) const = default;
    };

    // Fails (valid() false, error() says why) when the size is not positive or SDL refuses.
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool valid() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    TextureCache& textures() { return *textures_; }

    // The pixel at column x, row y counted from the top left; transparent black outside.
    Pixel pixel(int x, int y) const;
    // Writes the picture as a PNG; false with the reason in `error` on failure.
    bool savePng(const std::string& path, std::string& error) const;

private:
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextureCache> textures_;
    std::string error_;
};

} // namespace engine
