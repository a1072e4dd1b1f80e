/*
 * Holds a sample buffer that can be filled, layered with other clips and finished in place. Times
 * in seconds become sample counts through kRate, and once a clip is made no method here changes
 * its length. A fade-out belongs after removeDc, whose filter memory can lift an end already faded
 * to zero.
 */
#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

// Negative lengths become an empty clip; others round to the nearest sample, so 0.07 s gives 3087.
Sound::Sound(double seconds) : samples_(static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * kRate)), 0.0) {}

Sound Sound::ofSamples(std::size_t count) {
    Sound s;
    s.samples_.assign(count, 0.0);
    return s;
}

void Sound::mix(const Sound& other, double atSeconds, double gain) {
    const long long start = std::llround(atSeconds * kRate);
    for (std::size_t i = 0; i < other.size(); ++i) {
        const long long at = start + static_cast<long long>(i);
        // A negative start skips the head of the other clip instead of writing before this one.
        if (at < 0) {
            continue;
        }
        if (at >= static_cast<long long>(samples_.size())) {
            break;
        }
        samples_[static_cast<std::size_t>(at)] += other[i] * gain;
    }
}

void Sound::scale(double gain) {
    for (double& x : samples_) {
        x *= gain;
    }
}

void Sound::fadeIn(double seconds) {
    const std::size_t n = std::min(samples_.size(), static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        samples_[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * t);
    }
}

void Sound::fadeOut(double seconds) {
    const std::size_t n = std::min(samples_.size(), static_cast<std::size_t>(seconds * kRate));
    const std::size_t total = samples_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // i = 0 is the very last sample, which ends at exactly zero.
        const double t = static_cast<double>(i) / static_cast<double>(n);
        samples_[total - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * t);
    }
}

void Sound::removeDc() {
    // One-pole DC blocker, corner about 10 Hz.
    const double r = 1.0 - 2.0 * std::numbers::pi * 10.0 / kRate;
    double prevIn = 0.0;
    double prevOut = 0.0;
    for (double& x : samples_) {
        const double y = x - prevIn + r * prevOut;
        // The next step needs the raw input, so x is saved before the result overwrites it.
        prevIn = x;
        prevOut = y;
        x = y;
    }
}

double Sound::peak() const {
    double p = 0.0;
    for (double x : samples_) {
        p = std::max(p, std::abs(x));
    }
    return p;
}

void Sound::normalise(double dbfs) {
    const double p = peak();
    // Silence has no peak to divide by and stays as it is.
    if (p <= 0.0) {
        return;
    }
    // A target of -1 dB is a peak of about 0.891.
    scale(std::pow(10.0, dbfs / 20.0) / p);
}

} // namespace synth
