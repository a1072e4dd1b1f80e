#include "PressPlan.h"

#include <algorithm>
#include <cstdio>

namespace solver {

namespace {

// Where the touches land: the middle of the screen, low enough to count as the
// play field (viewport y 0.3, y up).
constexpr double kTouchX = 0.5, kTouchY = 0.3;

std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

} // namespace

PressPlan::PressPlan(std::vector<Press> presses) : presses_(std::move(presses)) {
    std::sort(presses_.begin(), presses_.end(), [](const Press& a, const Press& b) { return a.down < b.down; });
    // One pointer: a press that starts before the previous one ends extends it.
    std::vector<Press> joined;
    for (const Press& p : presses_) {
        if (!joined.empty() && p.down <= joined.back().up) {
            joined.back().up = std::max(joined.back().up, p.up);
        } else {
            joined.push_back(p);
        }
    }
    presses_ = std::move(joined);
}

double PressPlan::end() const { return presses_.empty() ? 0 : presses_.back().up; }

std::string PressPlan::script() const {
    std::string out;
    for (const Press& p : presses_) {
        out += fixed(p.down, 4) + " down " + fixed(kTouchX, 2) + " " + fixed(kTouchY, 2) + "\n";
        out += fixed(p.up, 4) + " up\n";
    }
    return out;
}

std::string PressPlan::describe() const {
    std::string out;
    for (const Press& p : presses_) {
        if (!out.empty()) out += ' ';
        out += fixed(p.down, 2) + "-" + fixed(p.up, 2);
    }
    return out;
}

} // namespace solver
