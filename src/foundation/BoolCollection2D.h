#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Component.h"

// 100 x 5 booleans laid out row by row; every assignment is stored at once as 1 or 0
// under "Stage" + (i + 1) + "_Coin" + (j + 1). Reads come from the table only.
class BoolCollection2D : public engine::Component {
public:
    static constexpr std::size_t kRows = 100;
    static constexpr std::size_t kColumns = 5;

    class Slot {
    public:
        Slot(BoolCollection2D& owner, std::size_t i, std::size_t j) : owner_(owner), i_(i), j_(j) {}
        operator bool() const { return owner_.sc[i_ * kColumns + j_]; }
        Slot& operator=(bool value);

    private:
        BoolCollection2D& owner_;
        std::size_t i_, j_;
    };

    // Throws std::out_of_range for indices outside the table (nothing is stored).
    Slot operator()(std::size_t i, std::size_t j);
    bool operator()(std::size_t i, std::size_t j) const;

    std::array<bool, kRows * kColumns> sc{};
};
