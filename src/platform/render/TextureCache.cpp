/*
 * Makes and keeps the textures of one renderer, sprites and texts apart, each in a list ordered by
 * last use with a map from key to list iterator. A lookup that hits moves its entry to the front;
 * a miss makes a surface, turns it into a texture, files it at the front and trims from the back.
 * The time spent rasterising vector sprites adds up over a frame, so beginFrame has to run at the
 * start of each one. Returned images are plain copies of the entry's pointers, valid only until
 * that entry is released.
 */
#include "platform/render/TextureCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/FontLibrary.h"
#include "platform/render/RowRuns.h"
#include "platform/render/SpriteSource.h"

namespace engine {

namespace {

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The largest rectangle of a 32-bit picture in which every pixel is fully
// opaque (empty when the picture has no alpha channel or no such pixel): row by
// row, the run of opaque pixels above each column makes a histogram, whose
// largest rectangle a stack finds in one sweep.
TextureCache::Rect findOpaqueCore(SDL_Surface* surface) {
    // The stack holds columns of strictly rising height. With heights 2, 3, 1, column 2 first pops
    // the 3 (one column wide, area 3), then the 2, which reaches from column 0 to 1 (area 4), so
    // the result is 2 by 2 with its bottom on row y.
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel != 4 || f->Amask == 0) return {};
    // A surface that cannot be locked gives an empty core, so it is blended in full and still
    // drawn correctly.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    const int w = surface->w;
    std::vector<int> heights(static_cast<std::size_t>(w) + 1, 0); // one more column of height 0 ends every sweep
    std::vector<int> stack;
    stack.reserve(heights.size());
    TextureCache::Rect best;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < w; ++x) {
            heights[static_cast<std::size_t>(x)] =
                (row[x] & f->Amask) == f->Amask ? heights[static_cast<std::size_t>(x)] + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            const int h = heights[static_cast<std::size_t>(x)];
            // Equal heights are popped too: the earlier column is measured too narrow, but the
            // last of the equals reaches back over them all and gets the full width.
            while (!stack.empty() && heights[static_cast<std::size_t>(stack.back())] >= h) {
                const int top = heights[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if (top * (x - left) > best.w * best.h) best = {left, y - top + 1, x - left, top};
            }
            stack.push_back(x);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return best;
}

// A texture of `surface`, blended when drawn. For the software renderer, which
// works pixel by pixel, the picture is first put in the target's colour order
// (rasters come as RGBA bytes, targets hold ARGB words), so that drawing needs
// no reordering, and its opaque core is found, which is then copied instead of
// blended.
TextureCache::Image makeTexture(SDL_Renderer* renderer, SDL_Surface* surface, bool software) {
    // The caller keeps ownership of the surface it passes in and may free it afterwards: what the
    // image retains is either the reordered copy or a duplicate.
    if (!surface) return {};
    SDL_Surface* reordered = nullptr;
    if (software && surface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
        SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) {
        // When the conversion fails, the texture is made from the surface as it came, and no
        // pixels or runs are kept because the format test below then fails.
        reordered = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (reordered) surface = reordered;
    }
    TextureCache::Image image;
    image.texture = SDL_CreateTextureFromSurface(renderer, surface);
    image.width = surface->w;
    image.height = surface->h;
    if (image.texture) {
        if (software) image.opaqueCore = findOpaqueCore(surface);
        SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(image.texture, SDL_ScaleModeLinear);
        if (software && surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
            image.pixels = reordered ? reordered : SDL_DuplicateSurface(surface);
            // The image owns the reordered surface now; without this reset it would be freed at
            // the end while still in use.
            reordered = nullptr;
            if (image.pixels && (!SDL_MUSTLOCK(image.pixels) || SDL_LockSurface(image.pixels) == 0)) {
                image.runs = new RowRuns(static_cast<const std::uint32_t*>(image.pixels->pixels), image.pixels->w,
                                         image.pixels->h, image.pixels->pitch / 4);
                if (SDL_MUSTLOCK(image.pixels)) SDL_UnlockSurface(image.pixels);
            }
        }
    }
    if (reordered) SDL_FreeSurface(reordered);
    return image;
}

// The bytes an image holds: its texture and, when kept, its pixels and their runs.
std::size_t bytesOf(const TextureCache::Image& image) {
    // Four bytes a pixel, counted twice when the pixels are kept: 100 by 50 is 20000 bytes, or
    // 40000 with pixels, plus the runs.
    const std::size_t one = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u;
    return (image.pixels ? 2 * one : one) + (image.runs ? image.runs->bytes() : 0);
}

void release(TextureCache::Image& image) {
    SDL_DestroyTexture(image.texture);
    if (image.pixels) SDL_FreeSurface(image.pixels);
    delete image.runs;
    image = {};
}

} // namespace

TextureCache::Rect TextureCache::opaqueCore(SDL_Surface* surface) { return surface ? findOpaqueCore(surface) : Rect{}; }

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer), software_(isSoftware(renderer)) {}

TextureCache::~TextureCache() {
    for (auto& e : sprites_) release(e.image);
    for (auto& e : texts_) release(e.image);
}

void TextureCache::beginFrame(bool exact) {
    exact_ = exact;
    frameRasterMs_ = 0;
}

// The key must not be filed yet, which the callers ensure by looking it up first. The maps can
// hold list iterators because neither inserting nor splicing invalidates them. Trimming spares the
// front entry, so the image returned is still alive.
TextureCache::Image TextureCache::insertSprite(const std::string& key, const std::string& file, const Image& image) {
    Entry e;
    e.key = key;
    e.file = file;
    e.image = image;
    e.bytes = bytesOf(image);
    sprites_.push_front(std::move(e));
    spriteIndex_[key] = sprites_.begin();
    bySource_[file].push_back(sprites_.begin());
    spriteBytes_ += sprites_.front().bytes;
    trim();
    return image;
}

// The list entry goes last, since its key and file are read to clear the maps. A source left
// without rasters is dropped, so a list found in bySource_ is never empty, which nearestSprite
// relies on.
void TextureCache::eraseSprite(List::iterator it) {
    auto& siblings = bySource_[it->file];
    std::erase(siblings, it);
    if (siblings.empty()) bySource_.erase(it->file);
    spriteIndex_.erase(it->key);
    spriteBytes_ -= it->bytes;
    release(it->image);
    sprites_.erase(it);
}

void TextureCache::trim() {
    const bool over =
        (spriteBytes_ > spriteBudget_ && sprites_.size() > 1) || (textBytes_ > textBudget_ && texts_.size() > 1);
    // Runs once, ahead of both loops, while every picture about to go can still be drawn.
    if (over && beforeRelease_) beforeRelease_();
    // The entry just made (at the front) always stays, even when it alone is over budget.
    while (spriteBytes_ > spriteBudget_ && sprites_.size() > 1) eraseSprite(std::prev(sprites_.end()));
    while (textBytes_ > textBudget_ && texts_.size() > 1) {
        auto last = std::prev(texts_.end());
        textIndex_.erase(last->key);
        textBytes_ -= last->bytes;
        release(last->image);
        texts_.erase(last);
    }
}

// Scores each raster by how far its width and height are from the wanted ones as ratios, so twice
// and half the size count the same. For a 100 by 100 box, 150 by 150 scores about 0.81 and beats
// 50 by 50 at about 1.39. Both w and h must be at least 1.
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
        // A bitmap has one entry whatever box it is drawn into, and its surface stays with the
        // source, so it is not freed here.
        const std::string key = file + "|bitmap";
        if (auto it = spriteIndex_.find(key); it != spriteIndex_.end()) {
            touch(sprites_, it->second);
            return it->second->image;
        }
        const Image image = makeTexture(renderer_, source.bitmap(), software_);
        if (!image) return {};
        return insertSprite(key, file, image);
    }
    w = std::max(1, w);
    h = std::max(1, h);
    const std::string key = file + "|" + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = spriteIndex_.find(key); it != spriteIndex_.end()) {
        touch(sprites_, it->second);
        return it->second->image;
    }
    if (!exact_ && frameRasterMs_ >= kFrameRasterMilliseconds) {
        // With no earlier raster to stretch, the sprite is rasterised even though the time is
        // spent, so a newly seen one is not left out.
        if (Image near = nearestSprite(file, w, h)) return near;
    }
    return rasterSprite(key, file, [&] { return source.rasterize(w, h); });
}

TextureCache::Image TextureCache::turnedSprite(const SpriteSource& source, int w, int h, int clockwiseDegrees,
                                               bool flipX, bool flipY) {
    if (!source.isVector()) return {};
    w = std::max(1, w);
    h = std::max(1, h);
    // Brings the angle into 0 to 359, so equal turns share one entry: -90 becomes 270 and 450
    // becomes 90.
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

// Takes ownership of the surface that draw returns and frees it. The limit is tested before a
// raster starts, so the last one in a frame may run past it. Making the texture counts toward the
// time as well, and so does a failed attempt; a failure is not filed, so the next request tries
// again.
TextureCache::Image TextureCache::rasterSprite(const std::string& key, const std::string& file,
                                               const std::function<SDL_Surface*()>& draw) {
    const Uint64 begin = SDL_GetPerformanceCounter();
    SDL_Surface* surface = draw();
    const Image image = makeTexture(renderer_, surface, software_);
    if (surface) SDL_FreeSurface(surface);
    frameRasterMs_ += 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - begin) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    if (!image) return {};
    ++rasterCount_;
    return insertSprite(key, file, image);
}

TextureCache::Image TextureCache::text(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                       int lineAlign) {
    if (text.empty()) return {};
    pixelSize = std::max(1, pixelSize);
    wrapWidth = std::max(0, wrapWidth);
    std::string key = text;
    // The separator keeps the text apart from the numbers: without it, "Lv1" at size 24 and "Lv"
    // at size 124 would begin alike.
    key += '\x1f';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "a" + std::to_string(lineAlign);
    if (auto it = textIndex_.find(key); it != textIndex_.end()) {
        touch(texts_, it->second);
        return it->second->image;
    }
    TTF_Font* font = FontLibrary::instance().font(pixelSize, bold);
    if (!font) return {};
    // The alignment is a setting of the font, which is asked for by size and weight only, so it is
    // set before each rendering. Values other than 1 and 2 align left.
    TTF_SetFontWrappedAlign(font, lineAlign == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : lineAlign == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth));
    if (!surface) return {};
    Entry e;
    e.key = key;
    e.image = makeTexture(renderer_, surface, software_);
    e.bytes = bytesOf(e.image);
    SDL_FreeSurface(surface);
    if (!e.image) return {};
    texts_.push_front(std::move(e));
    textIndex_[key] = texts_.begin();
    textBytes_ += texts_.front().bytes;
    const Image image = texts_.front().image;
    trim();
    return image;
}

} // namespace engine
