/*
 * Holds a fixed table whose index operators go through at(), so index 500 or above throws
 * std::out_of_range.
 */
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Component.h"

// 500 entries of T kept in memory only.
template <class T>
class DataCollection : public engine::Component {
public:
    static constexpr std::size_t kSize = 500;
    T& operator[](std::size_t index) { return arr.at(index); }
    const T& operator[](std::size_t index) const { return arr.at(index); }
    std::array<T, kSize> arr{};
};
