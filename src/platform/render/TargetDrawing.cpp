/*
 * Turns fill, picture and row requests into Op records and writes them as 32-bit words into the
 * target surface. The public drawing calls drop empty input, fill in an Op and hand it to add(),
 * which draws at once or appends to ops_ and widens the touched range top_ to bottom_. flush()
 * replays ops_ through draw(), either whole or in bands. draw() changes no member and writes only
 * the rows it is given, so bands can share ops_ and rows_ while they work on separate rows.
 */
#include "platform/render/TargetDrawing.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/render/DrawingBands.h"
#include "platform/render/RowRuns.h"

namespace engine {

namespace {

// The pitch counts bytes, so the offset is applied to a byte pointer before the cast to pixels;
// the widening keeps row times pitch out of int range trouble.
const std::uint32_t* sourceRow(const SDL_Surface* source, int row) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(source->pixels) +
                                                  static_cast<std::ptrdiff_t>(row) * source->pitch);
}

} // namespace

void TargetDrawing::setTarget(SDL_Surface* target, DrawingBands* bands) {
    // Gathered drawings belong to the old surface and need the old bands_, so they are drawn
    // before either is replaced.
    flush();
    target_ = target;
    bands_ = target && !SDL_MUSTLOCK(target) && bands && bands->threads() > 1 ? bands : nullptr;
}

std::uint32_t* TargetDrawing::targetRow(int row) const {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target_->pixels) +
                                            static_cast<std::ptrdiff_t>(row) * target_->pitch);
}

void TargetDrawing::fill(const Rect& rect, std::uint32_t pixel) {
    if (rect.w <= 0 || rect.h <= 0) return;
    Op op;
    op.kind = Kind::Fill;
    op.rect = rect;
    op.pixel = pixel;
    add(op, static_cast<std::int64_t>(rect.w) * rect.h);
}

// The pixel count handed to add() covers the whole rectangle, hole included, so it is an upper
// bound on what gets filled.
void TargetDrawing::fillAround(const Rect& rect, std::uint32_t pixel, const SDL_Surface* pixels, const RowRuns* runs,
                               int x, int y, const Rect& drawn) {
    if (rect.w <= 0 || rect.h <= 0) return;
    Op op;
    op.kind = Kind::FillAround;
    op.rect = rect;
    op.pixel = pixel;
    op.pixels = pixels;
    op.runs = runs;
    op.x = x;
    op.y = y;
    op.drawn = drawn;
    add(op, static_cast<std::int64_t>(rect.w) * rect.h);
}

void TargetDrawing::picture(const SDL_Surface* pixels, const RowRuns* runs, int x, int y, const Rect& drawn,
                            const PixelBlend::Tint* tint) {
    if (drawn.w <= 0 || drawn.h <= 0) return;
    Op op;
    op.kind = tint ? Kind::TintedPicture : Kind::Picture;
    op.rect = drawn;
    op.pixels = pixels;
    op.runs = runs;
    op.x = x;
    op.y = y;
    // The tint is copied, so the caller's pointer need not outlive this call, unlike pixels and
    // runs.
    if (tint) op.tint = *tint;
    add(op, static_cast<std::int64_t>(drawn.w) * drawn.h);
}

void TargetDrawing::fillRows(const std::vector<Rect>& rows, PixelBlend::Tint colour) {
    if (rows.empty()) return;
    Op op;
    op.kind = Kind::Rows;
    op.tint = colour;
    // The op keeps an index into rows_ rather than a pointer, because a later insert may move the
    // vector's storage.
    op.first = rows_.size();
    op.count = rows.size();
    // Finds the span of rows touched, in whatever order they come: rows at y 12, 10 and 15 give
    // top 10 and bottom 16, so a height of 6.
    int top = rows.front().y, bottom = top + 1;
    std::int64_t pixels = 0;
    for (const Rect& r : rows) {
        top = std::min(top, r.y);
        bottom = std::max(bottom, r.y + 1);
        pixels += r.w;
    }
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    op.rect = {0, top, 0, bottom - top}; // only the rows count
    add(op, pixels);
}

void TargetDrawing::add(const Op& op, std::int64_t pixels) {
    if (!target_) return;
    // Without bands the op covers the full surface height and its rows are dropped straight after,
    // so rows_ does not grow from call to call.
    if (!bands_) {
        draw(op, 0, target_->h);
        rows_.clear();
        return;
    }
    // flush() leaves top_ and bottom_ as they were, so the first op of a batch must set them
    // instead of widening the old range.
    if (ops_.empty()) {
        top_ = op.rect.y;
        bottom_ = op.rect.y + op.rect.h;
    } else {
        top_ = std::min(top_, op.rect.y);
        bottom_ = std::max(bottom_, op.rect.y + op.rect.h);
    }
    ops_.push_back(op);
    pendingPixels_ += pixels;
}

// A non-empty ops_ implies bands_ is set, since add() gathers only with bands and setTarget()
// flushes before changing them.
void TargetDrawing::flush() {
    if (ops_.empty()) return;
    const int rows = bottom_ - top_;
    // With 4 threads and 100 rows this is min(8, 6) = 6 bands; fewer than 32 rows give at most
    // one, which is drawn on this thread.
    const int bands = std::min(2 * bands_->threads(), rows / kMinBandRows);
    auto drawBand = [&](int band) {
        // One band's bottom is computed exactly as the next band's top, so no row is missed or
        // drawn twice: 100 rows in 6 bands split at 16, 33, 50 and so on.
        const int top = top_ + static_cast<int>(static_cast<std::int64_t>(rows) * band / bands);
        const int bottom = top_ + static_cast<int>(static_cast<std::int64_t>(rows) * (band + 1) / bands);
        for (const Op& op : ops_) draw(op, top, bottom);
    };
    if (pendingPixels_ < kMinBandedPixels || bands <= 1) {
        for (const Op& op : ops_) draw(op, top_, bottom_);
    } else {
        // The lists are cleared right below, so every band must be finished when run() returns.
        bands_->run(bands, drawBand);
    }
    ops_.clear();
    rows_.clear();
    pendingPixels_ = 0;
}

void TargetDrawing::draw(const Op& op, int top, int bottom) const {
    const int first = std::max(op.rect.y, top), last = std::min(op.rect.y + op.rect.h, bottom); // rows [first, last)
    if (first >= last) return;
    switch (op.kind) {
        case Kind::Fill:
            for (int row = first; row < last; ++row) {
                std::uint32_t* to = targetRow(row);
                std::fill(to + op.rect.x, to + op.rect.x + op.rect.w, op.pixel);
            }
            return;
        case Kind::FillAround: {
            const Rect& drawn = op.drawn;
            const int end = op.rect.x + op.rect.w;
            for (int row = first; row < last; ++row) {
                std::uint32_t* to = targetRow(row);
                // `from` is the first column not yet settled. For columns 0 to 10 with an opaque
                // run at 3 to 6, it fills 0 to 3, jumps to 6 and then fills 6 to 10.
                int from = op.rect.x;
                if (row >= drawn.y && row < drawn.y + drawn.h) {
                    const int left = std::max(op.rect.x, drawn.x), right = std::min(end, drawn.x + drawn.w);
                    for (const RowRuns::Run& run : op.runs->row(row - op.y)) {
                        // Runs that are not opaque are filled too, because the picture is blended
                        // over that colour later.
                        if (!run.opaque) continue;
                        const int b = std::max(run.begin + op.x, left), e = std::min(run.end + op.x, right);
                        if (b >= e) continue;
                        if (b > from) std::fill(to + from, to + b, op.pixel);
                        from = std::max(from, e);
                    }
                }
                if (end > from) std::fill(to + from, to + end, op.pixel);
            }
            return;
        }
        case Kind::Picture:
        case Kind::TintedPicture: {
            const bool tinted = op.kind == Kind::TintedPicture;
            const int begin = op.rect.x - op.x, end = op.rect.x + op.rect.w - op.x; // source columns
            for (int row = first; row < last; ++row) {
                const int sy = row - op.y;
                const std::uint32_t* from = sourceRow(op.pixels, sy);
                // Shifted by the picture's x, so the same source column indexes both `from` and
                // `to`.
                std::uint32_t* to = targetRow(row) + op.x;
                for (const RowRuns::Run& run : op.runs->row(sy)) {
                    // Stopping here relies on the runs of a row being ordered from left to right.
                    if (run.begin >= end) break;
                    const int b = std::max(run.begin, begin), e = std::min(run.end, end);
                    if (b >= e) continue;
                    if (tinted) {
                        PixelBlend::tintedRow(from + b, to + b, e - b, op.tint);
                    } else if (run.opaque) {
                        std::memcpy(to + b, from + b, static_cast<std::size_t>(e - b) * 4u);
                    } else {
                        PixelBlend::row(from + b, to + b, e - b);
                    }
                }
            }
            return;
        }
        case Kind::Rows:
            for (std::size_t i = op.first; i < op.first + op.count; ++i) {
                const Rect& r = rows_[i];
                // The op's rectangle only bounds its rows, which may be unsorted, so each band
                // walks them all and picks its own.
                if (r.y < first || r.y >= last) continue;
                PixelBlend::fillRow(targetRow(r.y) + r.x, r.w, op.tint);
            }
            return;
    }
}

} // namespace engine
