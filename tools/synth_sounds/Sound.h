#pragma once

#include <cstddef>
#include <vector>

namespace synth {

// A mono clip of samples in [-1, 1] at the game's one sample rate.
class Sound {
public:
    static constexpr int kRate = 44100;

    Sound() = default;
    explicit Sound(double seconds);
    static Sound ofSamples(std::size_t count);

    std::size_t size() const { return samples_.size(); }
    double seconds() const { return static_cast<double>(samples_.size()) / kRate; }
    double& operator[](std::size_t i) { return samples_[i]; }
    double operator[](std::size_t i) const { return samples_[i]; }
    const std::vector<double>& samples() const { return samples_; }

    // Adds `other` scaled by `gain`, starting `atSeconds` in; whatever would
    // fall past the end of this clip is dropped.
    void mix(const Sound& other, double atSeconds, double gain = 1.0);
    void scale(double gain);
    // Raised-cosine fades, so the ends meet silence without a corner.
    void fadeIn(double seconds);
    void fadeOut(double seconds);
    // Takes out any constant offset with a gentle high-pass below hearing.
    void removeDc();
    double peak() const;
    // Scales so that the loudest sample sits at `dbfs` (e.g. -1).
    void normalise(double dbfs);

private:
    std::vector<double> samples_;
};

} // namespace synth
