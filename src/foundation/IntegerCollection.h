#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Component.h"

// 500 integers; every assignment is stored at once under "ls" + (index + 1).
// Reads come from the table only: it is never loaded from the store.
class IntegerCollection : public engine::Component {
public:
    static constexpr std::size_t kSize = 500;

    class Slot {
    public:
        Slot(IntegerCollection& owner, std::size_t index) : owner_(owner), index_(index) {}
        operator int() const { return owner_.arr[index_]; }
        Slot& operator=(int value);

    private:
        IntegerCollection& owner_;
        std::size_t index_;
    };

    // Throws std::out_of_range for an index outside the table (nothing is stored).
    Slot operator[](std::size_t index);
    int operator[](std::size_t index) const;

    std::array<int, kSize> arr{};
};
