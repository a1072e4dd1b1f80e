#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// The rows of an ARGB picture (alpha in the top byte) as runs of the pixels
// worth drawing: clear stretches are left out, long opaque stretches are marked
// to be copied, and the rest is to be blended. Short clear or opaque stretches
// stay inside a blended run, where blending leaves or replaces their pixels
// alike, so drawing the runs gives the pixels of blending the whole row.
// Blended runs come in whole groups of four pixels where the row allows.
class RowRuns {
public:
    struct Run {
        int begin = 0; // columns [begin, end)
        int end = 0;
        bool opaque = false; // every pixel fully opaque: copied, not blended
        bool operator==(const Run&) const = default;
    };

    // Clear pixels in a row worth stepping over, opaque ones worth copying apart.
    static constexpr int kMinGap = 8;
    static constexpr int kMinCopy = 16;

    RowRuns() = default;
    // `pitch` in pixels from one row to the next.
    RowRuns(const std::uint32_t* pixels, int width, int height, int pitch);

    int height() const { return static_cast<int>(rowStart_.empty() ? 0 : rowStart_.size() - 1); }
    // The runs of row `y`, left to right.
    std::span<const Run> row(int y) const {
        return {runs_.data() + rowStart_[static_cast<std::size_t>(y)],
                runs_.data() + rowStart_[static_cast<std::size_t>(y) + 1]};
    }
    std::size_t bytes() const { return runs_.size() * sizeof(Run) + rowStart_.size() * sizeof(std::uint32_t); }

private:
    void addSegment(const std::uint32_t* row, int begin, int end);
    void padBlendedRuns(std::size_t first, int width);

    std::vector<Run> runs_;
    std::vector<std::uint32_t> rowStart_;
};

} // namespace engine
