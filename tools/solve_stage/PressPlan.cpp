#include "PressPlan.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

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

std::optional<PressPlan> PressPlan::fromScript(const std::string& script) {
    std::istringstream lines(script);
    std::vector<Press> presses;
    bool down = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        double t = 0;
        std::string kind;
        if (!(words >> t >> kind)) return std::nullopt;
        if (kind == "down" && !down) {
            presses.push_back({t, t});
            down = true;
        } else if (kind == "up" && down) {
            presses.back().up = t;
            down = false;
        } else {
            return std::nullopt;
        }
    }
    // A press never let go is held to the end.
    if (down) presses.back().up = 1e6;
    if (presses.empty()) return std::nullopt;
    return PressPlan(presses);
}

PressPlan PressPlan::shifted(std::size_t index, int frames) const {
    std::vector<Press> presses = presses_;
    if (index < presses.size()) {
        presses[index].down += frames / 30.0;
        presses[index].up += frames / 30.0;
    }
    return PressPlan(presses);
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
