#pragma once

#include <cstdint>

namespace synth {

// A small fixed-seed random source (xorshift64*). The standard library's
// distributions may differ between library versions; this one never does,
// so every build writes the same bytes.
class Noise {
public:
    explicit Noise(std::uint64_t seed);

    // Uniform in [-1, 1).
    double next();
    // Uniform in [lo, hi).
    double uniform(double lo, double hi);

private:
    std::uint64_t state_;
};

} // namespace synth
