/*
 * Keeps one streaming texture in step with a player's present frame: an update rebuilds it when
 * the picture size changes, uploads pixels only when the frame's serial differs from the last one,
 * and hands it back with its size.
 */
#include "platform/video/VideoTexture.h"

#include <SDL.h>

#include "platform/video/VideoPlayer.h"

namespace engine {

VideoTexture::~VideoTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
}

TextureCache::Image VideoTexture::update(const VideoPlayer& player) {
    const auto frame = player.frame();
    if (!frame || frame->width <= 0 || frame->height <= 0) return {};
    if (!texture_ || frame->width != width_ || frame->height != height_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame->width,
                                     frame->height);
        width_ = frame->width;
        height_ = frame->height;
        serial_ = 0;
        if (!texture_) return {};
    }
    if (frame->serial != serial_) {
        // The pitch is the bytes in one row, 4 for each RGBA pixel: a frame 640 wide gives 2560.
        SDL_UpdateTexture(texture_, nullptr, frame->rgba.data(), frame->width * 4);
        serial_ = frame->serial;
    }
    return {texture_, width_, height_};
}

} // namespace engine
