#include "platform/render/RowRuns.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
inline std::uint32_t alphaOf(std::uint32_t pixel) { return pixel >> 24; }
} // namespace

RowRuns::RowRuns(const std::uint32_t* pixels, int width, int height, int pitch) {
    rowStart_.reserve(static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        rowStart_.push_back(static_cast<std::uint32_t>(runs_.size()));
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        const std::size_t first = runs_.size();
        int x = 0;
        while (x < width) {
            while (x < width && alphaOf(row[x]) == 0) ++x;
            if (x == width) break;
            // A stretch of ink, up to a long enough clear gap or the row's end.
            const int begin = x;
            int last = x, clear = 0;
            for (; x < width; ++x) {
                if (alphaOf(row[x]) != 0) {
                    last = x;
                    clear = 0;
                } else if (++clear == kMinGap) {
                    break;
                }
            }
            addSegment(row, begin, last + 1);
            x = last + 1;
        }
        padBlendedRuns(first, width);
    }
    rowStart_.push_back(static_cast<std::uint32_t>(runs_.size()));
    runs_.shrink_to_fit();
}

// Splits a stretch of ink into copied runs (long enough opaque stretches) and
// blended runs between them.
void RowRuns::addSegment(const std::uint32_t* row, int begin, int end) {
    int blendFrom = begin;
    for (int x = begin; x < end;) {
        if (alphaOf(row[x]) != 0xFF) {
            ++x;
            continue;
        }
        int opaqueEnd = x;
        while (opaqueEnd < end && alphaOf(row[opaqueEnd]) == 0xFF) ++opaqueEnd;
        if (opaqueEnd - x >= kMinCopy) {
            if (x > blendFrom) runs_.push_back({blendFrom, x, false});
            runs_.push_back({x, opaqueEnd, true});
            blendFrom = opaqueEnd;
        }
        x = opaqueEnd;
    }
    if (end > blendFrom) runs_.push_back({blendFrom, end, false});
}

// Widens the row's blended runs to whole groups of four pixels where the row
// allows, taking pixels from the copied run beside or from the clear stretch
// after (blending leaves a clear pixel and replaces with an opaque one, so the
// pixels drawn are the same): each is then blended four at a time throughout,
// with no pixel-by-pixel rest. A copied run left empty goes.
void RowRuns::padBlendedRuns(std::size_t first, int width) {
    for (std::size_t i = first; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        const int short4 = (4 - (run.end - run.begin) % 4) % 4;
        if (run.opaque || short4 == 0) continue;
        const bool nextTouches = i + 1 < runs_.size() && runs_[i + 1].opaque && runs_[i + 1].begin == run.end;
        const int limit = nextTouches ? runs_[i + 1].end : (i + 1 < runs_.size() ? runs_[i + 1].begin : width);
        if (run.end + short4 <= limit) {
            run.end += short4;
            if (nextTouches) runs_[i + 1].begin = run.end;
        } else {
            const bool previousTouches = i > first && runs_[i - 1].opaque && runs_[i - 1].end == run.begin;
            const int floor = previousTouches ? runs_[i - 1].begin : (i > first ? runs_[i - 1].end : 0);
            if (run.begin - short4 < floor) continue;
            run.begin -= short4;
            if (previousTouches) runs_[i - 1].end = run.begin;
        }
    }
    const auto from = runs_.begin() + static_cast<std::ptrdiff_t>(first);
    runs_.erase(std::remove_if(from, runs_.end(), [](const Run& r) { return r.begin >= r.end; }), runs_.end());
}

} // namespace engine
