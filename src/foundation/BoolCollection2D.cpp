/*
 * Checks both indices of a flag table and returns a Slot for writing, whose assignment updates the
 * table and then the settings.
 */
#include "foundation/BoolCollection2D.h"

#include <stdexcept>
#include <string>

#include "platform/storage/Settings.h"

namespace {

void check(std::size_t i, std::size_t j) {
    if (i >= BoolCollection2D::kRows || j >= BoolCollection2D::kColumns) {
        throw std::out_of_range("BoolCollection2D index (" + std::to_string(i) + ", " + std::to_string(j) +
                                ") is outside 0..99 x 0..4");
    }
}

} // namespace

BoolCollection2D::Slot& BoolCollection2D::Slot::operator=(bool value) {
    owner_.sc[i_ * kColumns + j_] = value;
    // Slot (1, 2) is entry 1 * 5 + 2 = 7 and is stored under "Stage2_Coin3".
    engine::settings().setInt("Stage" + std::to_string(i_ + 1) + "_Coin" + std::to_string(j_ + 1), value ? 1 : 0);
    return *this;
}

BoolCollection2D::Slot BoolCollection2D::operator()(std::size_t i, std::size_t j) {
    // Slot does no checking of its own, so this comes first.
    check(i, j);
    return Slot(*this, i, j);
}

bool BoolCollection2D::operator()(std::size_t i, std::size_t j) const {
    check(i, j);
    return sc[i * kColumns + j];
}
