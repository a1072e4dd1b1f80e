#pragma once

#include <cstdint>

#include "platform/render/TextureCache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class VideoPlayer;

// The texture a video is drawn from: the player's present picture, uploaded again
// only when a new one has come.
class VideoTexture {
public:
    explicit VideoTexture(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~VideoTexture();
    VideoTexture(const VideoTexture&) = delete;
    VideoTexture& operator=(const VideoTexture&) = delete;

    // The picture to draw now; an empty image while the player has none.
    TextureCache::Image update(const VideoPlayer& player);

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    std::uint64_t serial_ = 0;
};

} // namespace engine
