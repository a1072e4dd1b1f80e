/*
 * Keeps a list of touches in a canonical form and makes changed copies of it. The constructor does
 * the tidying: it sorts by touch-down, joins touches that overlap and drops moves outside their
 * touch. The editing methods copy the list, change one press and build a new plan through that
 * constructor, so an edit that runs into a neighbour ends in a join, and an index may mean another
 * press afterwards. Text goes out through script() and comes back through fromScript(), with times
 * rounded to four decimals.
 */
#include "PressPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace solver {

namespace {

constexpr double kFrame = 1.0 / 30.0;
constexpr double kPi = 3.14159265358979323846;

std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Where the finger is at the release: the last move it reached, or where it
// went down.
void releasedAt(const Press& p, double& x, double& y) {
    // Starting from the touch-down point makes a tap come out as a pull of zero. The loop may stop
    // at the first late move because the constructor has sorted them.
    x = p.x;
    y = p.y;
    for (const FingerMove& m : p.moves) {
        if (m.t > p.up) break;
        x = m.x;
        y = m.y;
    }
}

} // namespace

PressPlan::PressPlan(std::vector<Press> presses) : presses_(std::move(presses)) {
    std::stable_sort(presses_.begin(), presses_.end(), [](const Press& a, const Press& b) { return a.down < b.down; });
    // One pointer: a press that starts before the previous one ends extends it.
    std::vector<Press> joined;
    for (Press& p : presses_) {
        // Touching ends count as overlap: 1.0-2.0 and 2.0-2.5 become 1.0-2.5. The later press
        // gives up its own touch-down point and keeps only its moves.
        if (!joined.empty() && p.down <= joined.back().up) {
            Press& last = joined.back();
            last.up = std::max(last.up, p.up);
            last.moves.insert(last.moves.end(), p.moves.begin(), p.moves.end());
        } else {
            joined.push_back(std::move(p));
        }
    }
    // A drag's moves lie between its touch-down and its release.
    for (Press& p : joined) {
        // The sort is stable so that of two moves at the same moment the one given last stays
        // last, and releasedAt() takes that one as the finger's place.
        std::stable_sort(p.moves.begin(), p.moves.end(),
                         [](const FingerMove& a, const FingerMove& b) { return a.t < b.t; });
        std::erase_if(p.moves, [&](const FingerMove& m) { return m.t < p.down || m.t > p.up; });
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
            Press p{t, t};
            words >> p.x >> p.y;
            // A bare "T down" runs into the end of the line, which is let through, and the press
            // keeps the default spot from Press. Text that stops the read before the line's end
            // rejects the whole script.
            if (words.fail() && !words.eof()) return std::nullopt;
            presses.push_back(p);
            down = true;
        } else if (kind == "move" && down) {
            FingerMove m{t};
            if (!(words >> m.x >> m.y)) return std::nullopt;
            presses.back().moves.push_back(m);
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
    // An index past the end is no error in the editing methods: the copy comes back unchanged.
    if (index < presses.size()) {
        Press& p = presses[index];
        p.down += frames * kFrame;
        p.up += frames * kFrame;
        for (FingerMove& m : p.moves) m.t += frames * kFrame;
    }
    return PressPlan(presses);
}

PressPlan PressPlan::released(std::size_t index, int frames) const {
    std::vector<Press> presses = presses_;
    if (index < presses.size()) {
        Press& p = presses[index];
        // The press is held for at least one frame. A press 1.00-1.10 released 5 frames earlier
        // would end at 0.93, before it began, so it ends at 1.033 instead.
        p.up = std::max(p.down + kFrame, p.up + frames * kFrame);
    }
    return PressPlan(presses);
}

PressPlan PressPlan::touchedDown(std::size_t index, int frames) const {
    std::vector<Press> presses = presses_;
    if (index < presses.size()) {
        Press& p = presses[index];
        const double down = p.down + frames * kFrame;
        if (p.moves.empty()) {
            p.down = std::min(p.up - kFrame, down);
        } else {
            // The finger still ends its pull when it did (a frame a move at
            // least): the moves are spread over what is left of the pull.
            const double last = p.moves.back().t;
            // Example: down at 1.0, moves at 1.1, 1.2 and 1.3, up at 1.4, moved 9 frames later.
            // The new down is 1.3, three moves need until 1.4, so the stretch is 0.1 / 0.3 and the
            // moves land at 1.333, 1.367 and 1.4, with the release at 1.5.
            const double end = std::max(last, down + kFrame * static_cast<double>(p.moves.size()));
            // When all moves sit at the touch-down moment there is no span to divide by; the
            // factor 1 puts them on the new touch-down, and the last one is then set to the end.
            const double stretch = last > p.down ? (end - down) / (last - p.down) : 1;
            for (FingerMove& m : p.moves) m.t = down + (m.t - p.down) * stretch;
            p.moves.back().t = end;
            p.up += end - last;
            p.down = down;
        }
    }
    return PressPlan(presses);
}

PressPlan PressPlan::pulled(std::size_t index, double scale, double degrees) const {
    std::vector<Press> presses = presses_;
    if (index < presses.size()) {
        Press& p = presses[index];
        const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
        for (FingerMove& m : p.moves) {
            // The turn is done in world units because the axes scale differently. A pull of 0.1
            // across is 1 unit; turned by 90 degrees it becomes 1 unit up, which is 1 / 17.78 =
            // 0.056 of the view's height.
            const double dx = (m.x - p.x) * kViewWidth, dy = (m.y - p.y) * kViewHeight;
            m.x = p.x + scale * (c * dx - s * dy) / kViewWidth;
            m.y = p.y + scale * (s * dx + c * dy) / kViewHeight;
        }
    }
    return PressPlan(presses);
}

void PressPlan::pull(std::size_t index, double& dx, double& dy) const {
    dx = dy = 0;
    if (index >= presses_.size()) return;
    const Press& p = presses_[index];
    double x = 0, y = 0;
    releasedAt(p, x, y);
    dx = (x - p.x) * kViewWidth;
    dy = (y - p.y) * kViewHeight;
}

std::optional<std::size_t> PressPlan::firstDrag() const {
    for (std::size_t i = 0; i < presses_.size(); ++i) {
        if (presses_[i].drag()) return i;
    }
    return std::nullopt;
}

// Joined presses no longer overlap, so the last one to start is also the last to end.
double PressPlan::end() const { return presses_.empty() ? 0 : presses_.back().up; }

std::string PressPlan::script() const {
    std::string out;
    for (const Press& p : presses_) {
        // A tap on a point of whole hundredths keeps the short form the kept
        // scripts have ("0.50 0.30").
        auto hundredths = [](double v) { return std::abs(v * 100 - std::round(v * 100)) < 1e-6; };
        const int digits = !p.drag() && hundredths(p.x) && hundredths(p.y) ? 2 : 4;
        out += fixed(p.down, 4) + " down " + fixed(p.x, digits) + " " + fixed(p.y, digits) + "\n";
        for (const FingerMove& m : p.moves) {
            if (m.t <= p.up) out += fixed(m.t, 4) + " move " + fixed(m.x, 4) + " " + fixed(m.y, 4) + "\n";
        }
        out += fixed(p.up, 4) + " up\n";
    }
    return out;
}

std::string PressPlan::describe() const {
    std::string out;
    for (std::size_t i = 0; i < presses_.size(); ++i) {
        const Press& p = presses_[i];
        if (!out.empty()) out += ' ';
        out += fixed(p.down, 2) + "-" + fixed(p.up, 2);
        if (p.drag()) {
            double dx = 0, dy = 0;
            pull(i, dx, dy);
            out += " pull " + fixed(dx, 2) + "," + fixed(dy, 2);
        }
    }
    return out;
}

} // namespace solver
