/*
 * Runs each sample through damped delay loops and then diffusers, adding the result in place. The
 * clip never grows, so the caller must leave room for the tail. The delay buffers live for one
 * call only, so no clip rings into the next.
 */
#include "Reverb.h"

#include <array>
#include <cstddef>
#include <vector>

namespace synth {

namespace {

constexpr std::array<std::size_t, 8> kCombLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllPassLengths{556, 441, 341, 225};

} // namespace

// Feedback runs from 0.7 to 0.98 for a room of 0 to 1; staying below 1 is what makes the echoes
// die away.
Reverb::Reverb(double room, double damping, double wet)
    : feedback_(0.7 + 0.28 * room), damping_(damping * 0.4), wet_(wet) {}

void Reverb::apply(Sound& sound) const {
    std::vector<std::vector<double>> combs;
    std::vector<std::size_t> combAt(kCombLengths.size(), 0);
    std::vector<double> combLow(kCombLengths.size(), 0.0);
    for (std::size_t len : kCombLengths) {
        combs.emplace_back(len, 0.0);
    }
    std::vector<std::vector<double>> allPasses;
    std::vector<std::size_t> allPassAt(kAllPassLengths.size(), 0);
    for (std::size_t len : kAllPassLengths) {
        allPasses.emplace_back(len, 0.0);
    }

    constexpr double kInputGain = 0.015;
    constexpr double kOutputGain = 3.0;
    for (std::size_t n = 0; n < sound.size(); ++n) {
        const double in = sound[n] * kInputGain;
        double out = 0.0;
        for (std::size_t c = 0; c < combs.size(); ++c) {
            double& cell = combs[c][combAt[c]];
            // The cell is read before it is overwritten, so the delay equals the buffer length:
            // 1116 samples is about 25 ms.
            const double y = cell;
            combLow[c] = y * (1.0 - damping_) + combLow[c] * damping_;
            cell = in + combLow[c] * feedback_;
            combAt[c] = (combAt[c] + 1) % combs[c].size();
            out += y;
        }
        for (std::size_t a = 0; a < allPasses.size(); ++a) {
            double& cell = allPasses[a][allPassAt[a]];
            const double buffered = cell;
            const double y = buffered - out;
            cell = out + buffered * 0.5;
            allPassAt[a] = (allPassAt[a] + 1) % allPasses[a].size();
            out = y;
        }
        sound[n] += out * kOutputGain * wet_;
    }
}

} // namespace synth
