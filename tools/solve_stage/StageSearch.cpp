/*
 * Looks for press plans that win a stage by playing candidates in batches on the attempt pool.
 * solve() starts from the drop alone and a grid of single flips, then keeps varying the closest
 * plans until one wins or the budget is spent. runBatch() carries that along through a ranked list
 * its caller owns. widestSingleFlip() and widerDrags() instead play a whole grid and prefer plans
 * whose neighbours win too. Times are handled as frames and turned into seconds only when a press
 * is built.
 */
#include "StageSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace solver {

namespace {

// On a direct start the stage begins at 0.1 s and the hand is ready half a
// second later; the drop press comes just after.
constexpr int kDropFrame = 22;
constexpr double kFps = 30.0;
// Flip presses are looked for in this window after the drop (seconds).
constexpr double kWindow = 6.5;
// How many ranked plans survive a batch, and so how many mutate() can start from.
constexpr std::size_t kKeep = 12;

} // namespace

// `budget` is a limit on the pool's total attempts, not on those of this search; with a pool
// already used, the caller adds what has been spent.
StageSearch::StageSearch(AttemptPool& pool, StageSetup setup, int budget, unsigned seed)
    : pool_(pool), setup_(std::move(setup)), budget_(budget), random_(seed) {}

int StageSearch::dropFrame() { return kDropFrame; }
int StageSearch::windowFrames() { return static_cast<int>(kWindow * kFps); }

// Gives the middle of the frame, so that rounding cannot tip frameOf() into the one before: frame
// 22 becomes 0.75 s, and 0.75 * 30 = 22.5 goes back to 22.
double StageSearch::frameTime(int frame) { return (frame + 0.5) / kFps; }
int StageSearch::frameOf(double t) { return static_cast<int>(std::floor(t * kFps)); }

// Lower is better. The 1000 puts losses behind wins: a win at 9 s scores 9, a loss that came
// within 0.4 of the pan 1000.4.
double StageSearch::score(const AttemptResult& r) {
    if (r.won) return r.winTime;
    return 1000 + r.closest;
}

// A tap of 4 frames, a hold of half a second, and a press that outlasts the run. The tap has to
// stay first, since StageMeasure::ledgeRest() reads the front result as the tapped drop.
std::vector<PressPlan> StageSearch::dropOnlyPlans() const {
    const double d = frameTime(kDropFrame);
    return {PressPlan({{d, frameTime(kDropFrame + 4)}}), PressPlan({{d, frameTime(kDropFrame + 15)}}),
            PressPlan({{d, setup_.seconds + 1}})};
}

// Returns the quickest win of this batch, if there is one. `ranked` is added to, sorted and cut,
// so a caller that passes the same list again keeps the best of all its batches.
std::optional<StageSearch::Found> StageSearch::runBatch(const std::vector<PressPlan>& plans,
                                                        std::vector<Ranked>& ranked) {
    const std::vector<AttemptResult> results = pool_.run(setup_, plans);
    std::optional<Found> best;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const AttemptResult& r = results[i];
        ranked.push_back({plans[i], r, score(r)});
        if (r.won && (!best || r.winTime < best->result.winTime)) best = Found{plans[i], r, pool_.attempts()};
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.score < b.score; });
    if (ranked.size() > kKeep) ranked.resize(kKeep);
    return best;
}

std::optional<StageSearch::Found> StageSearch::dropOnlyWin() {
    std::vector<Ranked> ranked;
    return runBatch(dropOnlyPlans(), ranked);
}

// Makes one random change. With several presses, kind 0 adds a flip, 1 removes one, 2 changes the
// drop's hold, 3 to 5 move a flip, 6 and 7 move its start and 8 and 9 its end. A plan with only
// the drop gets a flip; one with two presses treats kind 1 as a move, so its single flip stays.
// The moment of the drop itself does not change.
PressPlan StageSearch::mutate(const PressPlan& plan) {
    std::vector<Press> presses = plan.presses();
    std::uniform_int_distribution<int> what(0, 9);
    std::uniform_int_distribution<int> shift(-6, 6);
    const int drop = kDropFrame;
    const int last = kDropFrame + static_cast<int>(kWindow * kFps);
    auto clampFrame = [&](int f) { return std::clamp(f, drop + 5, last); };
    const int kind = what(random_);
    if (presses.size() <= 1 || kind == 0) {
        // Add a flip somewhere in the window.
        std::uniform_int_distribution<int> at(drop + 5, last);
        std::uniform_int_distribution<int> len(2, 30);
        const int f = at(random_);
        presses.push_back({frameTime(f), frameTime(f + len(random_))});
    } else if (kind == 1 && presses.size() > 2) {
        std::uniform_int_distribution<std::size_t> which(1, presses.size() - 1);
        presses.erase(presses.begin() + static_cast<long>(which(random_)));
    } else if (kind == 2) {
        // The drop press held for longer or shorter.
        Press& p = presses.front();
        // Keeps the drop held for at least two frames, however far the shift goes back.
        const int up = std::max(kDropFrame + 2, frameOf(p.up) + shift(random_));
        p.up = frameTime(up);
    } else {
        std::uniform_int_distribution<std::size_t> which(1, presses.size() - 1);
        Press& p = presses[which(random_)];
        const int down = frameOf(p.down), up = frameOf(p.up);
        if (kind < 6) {
            const int s = shift(random_);
            const int nd = clampFrame(down + s);
            p.down = frameTime(nd);
            p.up = frameTime(nd + (up - down));
        } else if (kind < 8) {
            p.down = frameTime(clampFrame(down + shift(random_)));
            // The end stays where it was unless the new start has reached it; then the flip lasts
            // one frame.
            p.up = frameTime(std::max(frameOf(p.down) + 1, up));
        } else {
            p.up = frameTime(std::max(down + 1, up + shift(random_)));
        }
    }
    return PressPlan(presses);
}

// Plays every flip start from frame 28 to 217 for six lengths, 1140 plans in one batch without
// looking at the budget, and picks the middle of the longest row of winning starts.
std::optional<StageSearch::Found> StageSearch::widestSingleFlip() {
    const double d = frameTime(kDropFrame);
    const double dropUp = frameTime(kDropFrame + 4);
    const int firstFlip = kDropFrame + 6, lastFlip = kDropFrame + windowFrames();
    const int lengths[] = {3, 6, 10, 16, 24, 36};
    std::vector<PressPlan> plans;
    for (int len : lengths) {
        for (int f = firstFlip; f <= lastFlip; ++f)
            plans.push_back(PressPlan({{d, dropUp}, {frameTime(f), frameTime(f + len)}}));
    }
    const std::vector<AttemptResult> results = pool_.run(setup_, plans);
    const std::size_t perLength = static_cast<std::size_t>(lastFlip - firstFlip + 1);
    std::optional<Found> best;
    int bestRun = 0;
    for (std::size_t l = 0; l < std::size(lengths); ++l) {
        int run = 0;
        // Goes one past the last start, which counts as a loss, so that a row reaching the end of
        // the window is closed too.
        for (std::size_t k = 0; k <= perLength; ++k) {
            const bool won = k < perLength && results[l * perLength + k].won;
            if (won) {
                ++run;
                continue;
            }
            if (run > bestRun) {
                bestRun = run;
                // Here k is the first loss after the row. With 5 wins at 5 to 9, k is 10 and the
                // middle is 10 - 1 - 2 = 7.
                const std::size_t middle = l * perLength + k - 1 - static_cast<std::size_t>(run) / 2;
                best = Found{plans[middle], results[middle], pool_.attempts()};
            }
            run = 0;
        }
    }
    return best;
}

// Plays the first drag of `kept` at 8 moments, 3 lengths and 3 angles, 72 plans, and returns up to
// `count` winners, those with the most winning neighbours first. The result is empty without a
// drag or a win.
std::vector<PressPlan> StageSearch::widerDrags(const PressPlan& kept, std::size_t count) {
    const auto drag = kept.firstDrag();
    if (!drag) return {};
    const int shifts[] = {-6, -3, 0, 3, 6, 9, 12, 15};
    const double scales[] = {0.85, 1.0, 1.15};
    const double turns[] = {-8, 0, 8};
    constexpr int nShift = 8, nScale = 3, nTurn = 3;
    std::vector<PressPlan> plans;
    for (int a : shifts) {
        for (double s : scales) {
            for (double t : turns) plans.push_back(kept.shifted(*drag, a).pulled(*drag, s, t));
        }
    }
    const std::vector<AttemptResult> results = pool_.run(setup_, plans);
    auto won = [&](int a, int s, int t) {
        // Outside the grid counts as lost, so plans at its edge rank lower: a corner has at most 7
        // neighbours, an inner plan 26.
        if (a < 0 || a >= nShift || s < 0 || s >= nScale || t < 0 || t >= nTurn) return false;
        return results[static_cast<std::size_t>((a * nScale + s) * nTurn + t)].won;
    };
    struct Ranked {
        int neighbours, distance;
        std::size_t plan;
    };
    std::vector<Ranked> ranked;
    for (int a = 0; a < nShift; ++a) {
        for (int s = 0; s < nScale; ++s) {
            for (int t = 0; t < nTurn; ++t) {
                if (!won(a, s, t)) continue;
                int around = 0;
                for (int da = -1; da <= 1; ++da) {
                    for (int ds = -1; ds <= 1; ++ds) {
                        for (int dt = -1; dt <= 1; ++dt) around += (da || ds || dt) && won(a + da, s + ds, t + dt);
                    }
                }
                // Indices 2, 1 and 1 are the unchanged shift, length and angle, so this is the
                // distance from `kept` in grid steps. Changing the arrays means changing these
                // numbers.
                const int distance = std::abs(a - 2) + std::abs(s - 1) + std::abs(t - 1);
                ranked.push_back({around, distance, static_cast<std::size_t>((a * nScale + s) * nTurn + t)});
            }
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) {
        return x.neighbours != y.neighbours ? x.neighbours > y.neighbours : x.distance < y.distance;
    });
    std::vector<PressPlan> best;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) best.push_back(plans[ranked[i].plan]);
    return best;
}

std::optional<StageSearch::Found> StageSearch::solve() {
    std::vector<Ranked> ranked;
    const double d = frameTime(kDropFrame);
    const double dropUp = frameTime(kDropFrame + 4);

    // The drop alone, then the drop with one flip at each moment of the fall.
    std::vector<PressPlan> plans = dropOnlyPlans();
    for (int len : {3, 9, 18, 36}) {
        for (int f = kDropFrame + 6; f <= kDropFrame + static_cast<int>(kWindow * kFps); f += 2) {
            plans.push_back(PressPlan({{d, dropUp}, {frameTime(f), frameTime(f + len)}}));
        }
    }
    // The 383 plans go in four batches, so an early win saves the rest. The budget is looked at
    // between batches and can be overrun by part of one.
    for (std::size_t at = 0; at < plans.size(); at += 96) {
        const std::vector<PressPlan> batch(plans.begin() + static_cast<long>(at),
                                           plans.begin() + static_cast<long>(std::min(plans.size(), at + 96)));
        if (auto won = runBatch(batch, ranked)) return won;
        if (pool_.attempts() >= budget_) return std::nullopt;
    }

    // Then variations of the best ones.
    while (pool_.attempts() < budget_) {
        std::vector<PressPlan> batch;
        std::uniform_int_distribution<std::size_t> pick(0, ranked.size() - 1);
        for (int i = 0; i < 48; ++i) {
            // The smaller of two picks leans towards the front of the list: with 12 plans the best
            // is drawn 23 times in 144, the last once.
            PressPlan p = mutate(ranked[std::min(pick(random_), pick(random_))].plan);
            if (random_() % 3 == 0) p = mutate(p);
            batch.push_back(p);
        }
        if (auto won = runBatch(batch, ranked)) return won;
        std::fprintf(stderr, "  %ld attempts, best so far %.2f m from the pan (%s)\n", pool_.attempts(),
                     ranked.front().result.closest, ranked.front().plan.describe().c_str());
    }
    return std::nullopt;
}

} // namespace solver
