#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class RowRuns;
class SpriteSource;

// The textures one renderer draws with, kept between frames: sprites rasterised at
// the pixel sizes they are drawn at (SVG) or decoded once (bitmaps), and rendered
// texts by their content. Both are bounded: the least recently drawn go first.
//
// Rasterising is the slow part, so within one frame a sprite whose size keeps
// changing (a running scale tween) gets a fresh raster only while the frame's
// rasterising time lasts; past it, the nearest size already made is stretched,
// and the exact one follows in a later frame. An exact frame (screenshots) has no
// such limit.
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Pixels of a texture, origin top left.
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Rect&) const = default;
    };

    struct Image {
        SDL_Texture* texture = nullptr;
        int width = 0; // the texture's own pixels
        int height = 0;
        // The largest rectangle without a see-through pixel (found for the
        // software renderer only, empty otherwise): it may be copied, not blended.
        Rect opaqueCore;
        // The texture's pixels as ARGB words, kept for the software renderer only
        // (null otherwise), so a picture can be blended straight into the target.
        SDL_Surface* pixels = nullptr;
        // The rows of `pixels` as runs to copy and to blend (with `pixels` only).
        const RowRuns* runs = nullptr;
        explicit operator bool() const { return texture != nullptr; }
    };

    // The largest rectangle of a 32-bit picture in which every pixel is fully
    // opaque; empty without an alpha channel or an opaque pixel.
    static Rect opaqueCore(SDL_Surface* surface);

    // A texture for drawing `source` into a box of `w` × `h` pixels.
    Image sprite(const SpriteSource& source, int w, int h);
    // A texture of `source` drawn into a box of `w` × `h` pixels turned
    // `clockwiseDegrees` about its centre, mirrored first when asked; the image is
    // the turned box's bounds. Empty for bitmaps, on failure and (in a frame that
    // is not exact) once the frame's rasterising time is spent: the caller then
    // turns the upright raster itself.
    Image turnedSprite(const SpriteSource& source, int w, int h, int clockwiseDegrees, bool flipX, bool flipY);
    // White text (tinted when drawn) at `pixelSize`, wrapped at `wrapWidth` pixels
    // (0: only at line breaks), lines aligned 0 left, 1 centre, 2 right. An empty
    // image for an empty text or a missing font.
    Image text(const std::string& text, int pixelSize, bool bold, int wrapWidth, int lineAlign);

    // Starts a frame: resets its rasterising time; `exact` lifts the limit.
    void beginFrame(bool exact);

    void setSpriteByteBudget(std::size_t bytes) {
        spriteBudget_ = bytes;
        trim();
    }
    void setTextByteBudget(std::size_t bytes) {
        textBudget_ = bytes;
        trim();
    }
    std::size_t spriteBytes() const { return spriteBytes_; }
    std::size_t textBytes() const { return textBytes_; }
    std::size_t spriteEntries() const { return sprites_.size(); }
    std::size_t textEntries() const { return texts_.size(); }
    // Rasterisations since the cache was made (tests and benchmarks read it).
    std::uint64_t rasterCount() const { return rasterCount_; }

    static constexpr std::size_t kDefaultSpriteBudget = 96u << 20;
    static constexpr std::size_t kDefaultTextBudget = 24u << 20;
    static constexpr double kFrameRasterMilliseconds = 4.0;

    SDL_Renderer* renderer() const { return renderer_; }

    // Called before the cache lets go of any picture (drawing still waiting
    // for one draws first); empty for none.
    void setBeforeRelease(std::function<void()> hook) { beforeRelease_ = std::move(hook); }

private:
    struct Entry {
        std::string key;
        std::string file; // sprites only
        Image image;
        std::size_t bytes = 0;
    };
    using List = std::list<Entry>;

    Image insertSprite(const std::string& key, const std::string& file, const Image& image);
    // Rasterises with `draw`, counts the time toward this frame's budget and files
    // the texture under `key`, listed for the nearest-size search as `file`.
    Image rasterSprite(const std::string& key, const std::string& file, const std::function<SDL_Surface*()>& draw);
    Image nearestSprite(const std::string& file, int w, int h);
    void touch(List& list, List::iterator it) { list.splice(list.begin(), list, it); }
    void trim();
    void eraseSprite(List::iterator it);

    SDL_Renderer* renderer_;
    bool software_ = false;
    List sprites_;
    List texts_;
    std::unordered_map<std::string, List::iterator> spriteIndex_;
    std::unordered_map<std::string, std::vector<List::iterator>> bySource_;
    std::unordered_map<std::string, List::iterator> textIndex_;
    std::size_t spriteBytes_ = 0;
    std::size_t textBytes_ = 0;
    std::size_t spriteBudget_ = kDefaultSpriteBudget;
    std::size_t textBudget_ = kDefaultTextBudget;
    double frameRasterMs_ = 0;
    bool exact_ = true;
    std::uint64_t rasterCount_ = 0;
    std::function<void()> beforeRelease_;
};

} // namespace engine
