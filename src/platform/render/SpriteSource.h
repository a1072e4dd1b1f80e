#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

// The decoded contents of one sprite file, shared by every renderer: an SVG's text
// (rasterised on demand at the size it is drawn) or a bitmap's pixels. The natural
// size is the file's own size in pixels (an SVG's width and height), read from the
// SVG's <svg> tag without drawing it where the tag says it plainly.
class SpriteSource {
public:
    ~SpriteSource();
    SpriteSource(const SpriteSource&) = delete;
    SpriteSource& operator=(const SpriteSource&) = delete;

    // The source of a file, read once and kept for the life of the process; null
    // when the file cannot be read or decoded (logged once per file).
    static std::shared_ptr<const SpriteSource> get(const std::filesystem::path& file);
    // Forgets every decoded file (tests that rewrite fixtures).
    static void clearAll();

    bool isVector() const { return vector_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::filesystem::path& file() const { return file_; }

    // A new RGBA surface of about `w` × `h` pixels (the caller frees it). SVGs are
    // rasterised afresh; a bitmap is copied at its own size and left for the
    // renderer to scale. Null on failure.
    SDL_Surface* rasterize(int w, int h) const;
    // An SVG rasterised into a box of `w` × `h` pixels turned `clockwiseDegrees`
    // about its centre (mirrored first when asked), on a surface as large as the
    // turned box's bounds; `turned` is then the surface's size. Null for bitmaps
    // and on failure. Lets renderers without a fast turned copy blit instead.
    SDL_Surface* rasterizeTurned(int w, int h, int clockwiseDegrees, bool flipX, bool flipY) const;

    // The bitmap's pixels (null for SVGs); owned by the source.
    SDL_Surface* bitmap() const { return bitmap_; }

    // SVG text with the gradients made drawable by the rasteriser: a gradient in
    // the units of the shape it fills (the default) may give its coordinates as
    // fractions ("1") or percentages ("100%"); the rasteriser reads only
    // percentages right, so fractions are written as percentages.
    static std::string withPercentGradients(const std::string& svg);

    // The size an SVG gives in whole pixels on its <svg> tag ("width" and
    // "height", plain or "px"); false when it gives it any other way or not at all.
    static bool svgSizeFromTag(const std::string& svg, int& width, int& height);

private:
    SpriteSource() = default;
    static std::shared_ptr<SpriteSource> load(const std::filesystem::path& file);
    SDL_Surface* drawn(SDL_Surface* surface) const;

    std::filesystem::path file_;
    std::string svgText_;
    SDL_Surface* bitmap_ = nullptr;
    bool vector_ = false;
    mutable bool undrawable_ = false; // an SVG the rasteriser could not draw
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
