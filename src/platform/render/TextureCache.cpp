#include "platform/render/TextureCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/render/FontLibrary.h"
#include "platform/render/SpriteSource.h"

namespace engine {

namespace {

SDL_Texture* makeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextureCache::~TextureCache() {
    for (auto& e : sprites_) SDL_DestroyTexture(e.image.texture);
    for (auto& e : texts_) SDL_DestroyTexture(e.image.texture);
}

void TextureCache::beginFrame(bool exact) {
    exact_ = exact;
    frameRasterMs_ = 0;
}

TextureCache::Image TextureCache::insertSprite(const std::string& key, const std::string& file, SDL_Texture* texture,
                                               int w, int h) {
    Entry e;
    e.key = key;
    e.file = file;
    e.image = {texture, w, h};
    e.bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
    sprites_.push_front(std::move(e));
    spriteIndex_[key] = sprites_.begin();
    bySource_[file].push_back(sprites_.begin());
    spriteBytes_ += sprites_.front().bytes;
    const Image image = sprites_.front().image;
    trim();
    return image;
}

void TextureCache::eraseSprite(List::iterator it) {
    auto& siblings = bySource_[it->file];
    std::erase(siblings, it);
    if (siblings.empty()) bySource_.erase(it->file);
    spriteIndex_.erase(it->key);
    spriteBytes_ -= it->bytes;
    SDL_DestroyTexture(it->image.texture);
    sprites_.erase(it);
}

void TextureCache::trim() {
    // The entry just made (at the front) always stays, even when it alone is over budget.
    while (spriteBytes_ > spriteBudget_ && sprites_.size() > 1) eraseSprite(std::prev(sprites_.end()));
    while (textBytes_ > textBudget_ && texts_.size() > 1) {
        auto last = std::prev(texts_.end());
        textIndex_.erase(last->key);
        textBytes_ -= last->bytes;
        SDL_DestroyTexture(last->image.texture);
        texts_.erase(last);
    }
}

TextureCache::Image TextureCache::nearestSprite(const std::string& file, int w, int h) {
    auto found = bySource_.find(file);
    if (found == bySource_.end()) return {};
    List::iterator best{};
    double bestScore = 0;
    bool any = false;
    for (auto it : found->second) {
        const double score = std::abs(std::log(static_cast<double>(it->image.width) / w)) +
                             std::abs(std::log(static_cast<double>(it->image.height) / h));
        if (!any || score < bestScore) {
            best = it;
            bestScore = score;
            any = true;
        }
    }
    touch(sprites_, best);
    return best->image;
}

TextureCache::Image TextureCache::sprite(const SpriteSource& source, int w, int h) {
    const std::string file = source.file().string();
    if (!source.isVector()) {
        const std::string key = file + "|bitmap";
        if (auto it = spriteIndex_.find(key); it != spriteIndex_.end()) {
            touch(sprites_, it->second);
            return it->second->image;
        }
        SDL_Texture* texture = makeTexture(renderer_, source.bitmap());
        if (!texture) return {};
        return insertSprite(key, file, texture, source.width(), source.height());
    }
    w = std::max(1, w);
    h = std::max(1, h);
    const std::string key = file + "|" + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = spriteIndex_.find(key); it != spriteIndex_.end()) {
        touch(sprites_, it->second);
        return it->second->image;
    }
    if (!exact_ && frameRasterMs_ >= kFrameRasterMilliseconds) {
        if (Image near = nearestSprite(file, w, h)) return near;
    }
    return rasterSprite(key, file, [&] { return source.rasterize(w, h); });
}

TextureCache::Image TextureCache::turnedSprite(const SpriteSource& source, int w, int h, int clockwiseDegrees,
                                               bool flipX, bool flipY) {
    if (!source.isVector()) return {};
    w = std::max(1, w);
    h = std::max(1, h);
    clockwiseDegrees = ((clockwiseDegrees % 360) + 360) % 360;
    const std::string file = source.file().string();
    const std::string key = file + "|" + std::to_string(w) + "x" + std::to_string(h) + "@" +
                            std::to_string(clockwiseDegrees) + (flipX ? "x" : "") + (flipY ? "y" : "");
    if (auto it = spriteIndex_.find(key); it != spriteIndex_.end()) {
        touch(sprites_, it->second);
        return it->second->image;
    }
    if (!exact_ && frameRasterMs_ >= kFrameRasterMilliseconds) return {};
    // Filed under a name of its own so the nearest-size search never offers it for an upright box.
    return rasterSprite(key, file + "|turned",
                        [&] { return source.rasterizeTurned(w, h, clockwiseDegrees, flipX, flipY); });
}

TextureCache::Image TextureCache::rasterSprite(const std::string& key, const std::string& file,
                                               const std::function<SDL_Surface*()>& draw) {
    const Uint64 begin = SDL_GetPerformanceCounter();
    SDL_Surface* surface = draw();
    SDL_Texture* texture = makeTexture(renderer_, surface);
    const int tw = surface ? surface->w : 0;
    const int th = surface ? surface->h : 0;
    if (surface) SDL_FreeSurface(surface);
    frameRasterMs_ += 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - begin) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    if (!texture) return {};
    ++rasterCount_;
    return insertSprite(key, file, texture, tw, th);
}

TextureCache::Image TextureCache::text(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                       int lineAlign) {
    if (text.empty()) return {};
    pixelSize = std::max(1, pixelSize);
    wrapWidth = std::max(0, wrapWidth);
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "a" + std::to_string(lineAlign);
    if (auto it = textIndex_.find(key); it != textIndex_.end()) {
        touch(texts_, it->second);
        return it->second->image;
    }
    TTF_Font* font = FontLibrary::instance().font(pixelSize, bold);
    if (!font) return {};
    TTF_SetFontWrappedAlign(font, lineAlign == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : lineAlign == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth));
    if (!surface) return {};
    SDL_Texture* texture = makeTexture(renderer_, surface);
    Entry e;
    e.key = key;
    e.image = {texture, surface->w, surface->h};
    e.bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4u;
    SDL_FreeSurface(surface);
    if (!texture) return {};
    texts_.push_front(std::move(e));
    textIndex_[key] = texts_.begin();
    textBytes_ += texts_.front().bytes;
    const Image image = texts_.front().image;
    trim();
    return image;
}

} // namespace engine
