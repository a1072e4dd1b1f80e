/*
 * Turns a 64-bit seed into a repeatable stream of doubles, each draw stepping the one state word.
 */
#include "Noise.h"

namespace synth {

// A zero state would stay zero under xorshift, hence the substitute.
Noise::Noise(std::uint64_t seed) : state_(seed == 0 ? 0x9E3779B97F4A7C15ULL : seed) {}

double Noise::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 2685821657736338717ULL;
    const double unit = static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0); // [0, 1)
    return unit * 2.0 - 1.0;
}

double Noise::uniform(double lo, double hi) { return lo + (next() + 1.0) * 0.5 * (hi - lo); }

} // namespace synth
