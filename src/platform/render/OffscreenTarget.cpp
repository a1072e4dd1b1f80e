/*
 * Builds an in-memory surface, then a software renderer on it, then that renderer's texture cache,
 * and takes them down in reverse order. The constructor stops at the first failure and leaves the
 * reason in error_, with surface_ and renderer_ both null. pixel() and savePng() test surface_ for
 * that state.
 */
#include "platform/render/OffscreenTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/render/PngFile.h"
#include "platform/render/TextureCache.h"

namespace engine {

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        error_ = "the picture size must be positive, not " + std::to_string(width) + "x" + std::to_string(height);
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error_ = std::string("cannot make a picture of that size (") + SDL_GetError() + ")";
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error_ = std::string("cannot draw off-screen (") + SDL_GetError() + ")";
        SDL_FreeSurface(surface_);
        // Cleared so that the destructor does not free it a second time.
        surface_ = nullptr;
        return;
    }
    textures_ = std::make_unique<TextureCache>(renderer_);
}

OffscreenTarget::~OffscreenTarget() {
    textures_.reset(); // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

OffscreenTarget::Pixel OffscreenTarget::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // SDL may still hold drawing commands in a batch; flushing puts them in the surface before its
    // memory is read.
    SDL_RenderFlush(renderer_);
    // Rows are pitch bytes apart, which can exceed width * 4, so the step is made in bytes before
    // the cast to 32-bit pixels.
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Pixel p;
    SDL_GetRGBA(value, surface_->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

bool OffscreenTarget::savePng(const std::string& path, std::string& error) const {
    if (!surface_) {
        error = error_;
        return false;
    }
    SDL_RenderFlush(renderer_);
    return PngFile::write(surface_, path, error);
}

} // namespace engine
