#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/PixelBlend.h"

struct SDL_Surface;

namespace engine {

class DrawingBands;
class RowRuns;

// Drawing that goes straight into the ARGB words of a surface: opaque fills,
// pictures by their runs of rows (copied, blended or tinted), rows of blended
// fill. Without bands each drawing is done at once, on the calling thread. With
// bands the drawings are gathered in order and drawn at flush(): the picture is
// cut into horizontal bands and each band replays the whole list clipped to its
// rows, so every pixel gets the same drawings in the same order as drawn one by
// one, and the result is the same to the bit.
//
// Rectangles are already inside the surface and its clip rectangle; the
// pictures' pixels and runs must live until the next flush().
class TargetDrawing {
public:
    // Pixels of the surface, origin top left.
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };

    // `bands` may be null (everything drawn at once); a surface that must be
    // locked is drawn at once too.
    void setTarget(SDL_Surface* target, DrawingBands* bands);
    SDL_Surface* target() const { return target_; }
    bool gathering() const { return bands_ != nullptr; }
    bool pending() const { return !ops_.empty(); }

    void fill(const Rect& rect, std::uint32_t pixel);
    // `rect` filled but for the pixels that the untinted picture at x, y copies
    // opaque inside `drawn`.
    void fillAround(const Rect& rect, std::uint32_t pixel, const SDL_Surface* pixels, const RowRuns* runs, int x, int y,
                    const Rect& drawn);
    // The picture's pixels at x, y inside `drawn`, tinted when `tint` is given.
    void picture(const SDL_Surface* pixels, const RowRuns* runs, int x, int y, const Rect& drawn,
                 const PixelBlend::Tint* tint);
    // One-pixel-high rows blended with `colour` (SDL's blended fill).
    void fillRows(const std::vector<Rect>& rows, PixelBlend::Tint colour);

    // Draws whatever is gathered.
    void flush();

    // Fewer pixels than this are drawn on the calling thread alone.
    static constexpr std::int64_t kMinBandedPixels = 64 * 1024;
    // Each band has at least this many rows.
    static constexpr int kMinBandRows = 16;

private:
    enum class Kind : std::uint8_t { Fill, FillAround, Picture, TintedPicture, Rows };
    struct Op {
        Kind kind = Kind::Fill;
        Rect rect{}; // filled (Fill, FillAround) or drawn (pictures)
        std::uint32_t pixel = 0;
        const SDL_Surface* pixels = nullptr;
        const RowRuns* runs = nullptr;
        int x = 0, y = 0;
        Rect drawn{}; // FillAround: where the picture lies
        PixelBlend::Tint tint{};
        std::size_t first = 0, count = 0; // Rows: in rows_
    };

    void add(const Op& op, std::int64_t pixels);
    // The part of `op` on rows [top, bottom).
    void draw(const Op& op, int top, int bottom) const;
    std::uint32_t* targetRow(int row) const;

    SDL_Surface* target_ = nullptr;
    DrawingBands* bands_ = nullptr;
    std::vector<Op> ops_;
    std::vector<Rect> rows_;
    std::int64_t pendingPixels_ = 0;
    int top_ = 0, bottom_ = 0; // the rows the gathered drawings touch
};

} // namespace engine
