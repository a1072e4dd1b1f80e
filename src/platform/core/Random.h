#pragma once

#include <cstdint>
#include <random>

namespace engine {

// A seeded source of uniform random numbers. The mapping from the generator's
// output to ranges is our own, so the same seed gives the same draws with any
// standard library.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    // A float in [0, 1).
    float value();
    // An integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive);
    // A float in [min, max].
    float range(float min, float max);

private:
    std::mt19937_64 gen_;
};

} // namespace engine
