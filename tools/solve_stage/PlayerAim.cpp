#include "PlayerAim.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace solver {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The directions a pull is tried in, round the circle.
constexpr int kDirections = 1440;
// Pull lengths are tried in steps of this much (world units).
constexpr double kLengthStep = 0.05;
// An arc is followed in steps of this long (seconds), for at most so long.
constexpr double kFlightStep = 0.01, kLongestFlight = 4.0;
// The arc has got there this near the spot aimed at (world units)...
constexpr double kReached = 0.5;
// ...and only starts to count for obstacles this far from the egg.
constexpr double kEggReach = 0.35;

double unit(std::mt19937& random) { return std::uniform_real_distribution<double>(0, 1)(random); }

// A standard normal draw (Box-Muller), the same on every standard library.
double normal(std::mt19937& random) {
    const double u = 1 - unit(random), v = unit(random);
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * kPi * v);
}

} // namespace

double PlayerAim::miss(double dx, double dy, double x, double y) const {
    // The launcher flings the egg away from the pull.
    const double vx = -dx * view_.powerX, vy = -dy * view_.powerY;
    const double across = x - view_.eggX;
    if (std::abs(vx) < 1e-9 || across / vx < 0) return std::numeric_limits<double>::quiet_NaN();
    const double t = across / vx;
    return view_.eggY + vy * t + 0.5 * view_.gravity * t * t - y;
}

std::vector<double> PlayerAim::aims(double length, double x, double y) const {
    auto at = [&](double angle) { return miss(length * std::cos(angle), length * std::sin(angle), x, y); };
    std::vector<double> found;
    double a0 = 0, m0 = at(0);
    for (int k = 1; k <= kDirections; ++k) {
        const double a1 = 2 * kPi * k / kDirections, m1 = at(a1);
        if (std::isfinite(m0) && std::isfinite(m1) && (m0 <= 0) != (m1 <= 0)) {
            double lo = a0, hi = a1;
            for (int i = 0; i < 30; ++i) {
                const double mid = 0.5 * (lo + hi);
                ((at(mid) <= 0) == (m0 <= 0) ? lo : hi) = mid;
            }
            found.push_back(0.5 * (lo + hi));
        }
        a0 = a1;
        m0 = m1;
    }
    // Lowest arc first: the launch (opposite the pull) rising least.
    std::sort(found.begin(), found.end(), [&](double a, double b) {
        return -length * std::sin(a) * view_.powerY < -length * std::sin(b) * view_.powerY;
    });
    return found;
}

bool PlayerAim::clear(double dx, double dy, double x, double y) const {
    const double vx = -dx * view_.powerX, vy = -dy * view_.powerY;
    const int rows = view_.columns > 0 ? static_cast<int>(view_.solid.size()) / view_.columns : 0;
    for (double t = 0; t < kLongestFlight; t += kFlightStep) {
        const double px = view_.eggX + vx * t, py = view_.eggY + vy * t + 0.5 * view_.gravity * t * t;
        if (std::hypot(px - x, py - y) < kReached) return true;
        const double across = (px - view_.left) / view_.width, up = (py - view_.bottom) / view_.height;
        if (across < 0 || across >= 1 || up < 0 || up >= 1) return false;
        // The egg's own place, and the ledge it lies on, are no obstacle.
        if (rows == 0 || std::hypot(px - view_.eggX, py - view_.eggY) < kEggReach) continue;
        const auto i = static_cast<std::size_t>(across * view_.columns), j = static_cast<std::size_t>(up * rows);
        if (view_.solid[j * static_cast<std::size_t>(view_.columns) + i] == '1') return false;
    }
    return false;
}

void PlayerAim::pull(std::mt19937& random, double& dx, double& dy) const {
    const double x = view_.panX + (2 * unit(random) - 1) * kPanHalfWidth, y = view_.panY + kPanMouth;
    const double pick = unit(random);
    // Every pull that gets the dots there: lengths from the shortest that does,
    // a low and a high arc each; the clear ones first.
    struct Aim {
        double length, angle;
    };
    std::vector<Aim> all, clearOnes;
    for (double length = kShortestPull; length <= kLongestPull + 1e-9; length += kLengthStep) {
        for (double angle : aims(length, x, y)) {
            all.push_back({length, angle});
            if (clear(length * std::cos(angle), length * std::sin(angle), x, y)) clearOnes.push_back({length, angle});
        }
    }
    const std::vector<Aim>& from = clearOnes.empty() ? all : clearOnes;
    double length = kLongestPull, angle = 0;
    if (!from.empty()) {
        const Aim& a =
            from[std::min(from.size() - 1, static_cast<std::size_t>(pick * static_cast<double>(from.size())))];
        length = a.length;
        angle = a.angle;
    } else {
        // Out of reach: the longest pull, aimed where its dots come nearest.
        double best = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < kDirections; ++k) {
            const double a = 2 * kPi * k / kDirections;
            const double m = miss(length * std::cos(a), length * std::sin(a), x, y);
            if (std::isfinite(m) && m > best) best = m, angle = a;
        }
    }
    dx = length * std::cos(angle) + kFingerWobble * normal(random);
    dy = length * std::sin(angle) + kFingerWobble * normal(random);
    const double got = std::hypot(dx, dy);
    const double kept = std::clamp(got, kShortestPull, kLongestPull);
    if (got > 0) dx *= kept / got, dy *= kept / got;
}

} // namespace solver
