// How a cost grows with the work: the same measurement made at 1x, 10x and
// 100x of the work, in rounds that take the sizes in turn, so every ratio
// comes from one run on one machine state. Each ratio (10x / 1x, 100x / 10x)
// is the median over the rounds; linear growth shows as about 10.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace benchcurve {

// One measurement at one size: the time of one unit of the work, in
// microseconds (a frame, a load, a step), already a median of its own repeats.
using Measure = std::function<double(int size)>;

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median time of `repeats` calls of `unit`, in microseconds.
inline double medianMicros(int repeats, const std::function<void()>& unit) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(repeats));
    for (int i = 0; i < repeats; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        unit();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    return median(std::move(times));
}

// Runs `rounds` rounds over `sizes` (each ten times the one before) and
// reports the time at every size and the ratio of each size to the one
// before as counters: "us@N" and "xN/M".
inline void report(benchmark::State& state, const std::vector<int>& sizes, int rounds, const Measure& measure) {
    std::vector<std::vector<double>> times(sizes.size());
    std::vector<std::vector<double>> ratios(sizes.size());
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            std::vector<double> round;
            for (int size : sizes) round.push_back(measure(size));
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                times[i].push_back(round[i]);
                if (i > 0 && round[i - 1] > 0) ratios[i].push_back(round[i] / round[i - 1]);
            }
        }
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        state.counters["us@" + std::to_string(sizes[i])] = median(times[i]);
        if (i > 0) {
            state.counters["x" + std::to_string(sizes[i]) + "/" + std::to_string(sizes[i - 1])] = median(ratios[i]);
        }
    }
}

} // namespace benchcurve
