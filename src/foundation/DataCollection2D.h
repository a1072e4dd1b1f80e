/*
 * Maps a row and a column to one flat array, with both operators sharing index().
 */
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

#include "platform/core/Component.h"

// 100 x 5 entries of T laid out row by row, kept in memory only.
template <class T>
class DataCollection2D : public engine::Component {
public:
    static constexpr std::size_t kRows = 100;
    static constexpr std::size_t kColumns = 5;
    T& operator()(std::size_t i, std::size_t j) { return arr.at(index(i, j)); }
    const T& operator()(std::size_t i, std::size_t j) const { return arr.at(index(i, j)); }
    std::array<T, kRows * kColumns> arr{};

private:
    static std::size_t index(std::size_t i, std::size_t j) {
        // The column needs its own check: (0, 5) would give 5, the entry of (1, 0), which at()
        // accepts.
        if (i >= kRows || j >= kColumns) throw std::out_of_range("DataCollection2D index outside 0..99 x 0..4");
        return i * kColumns + j;
    }
};
