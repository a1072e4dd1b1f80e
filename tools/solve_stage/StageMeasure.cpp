#include "StageMeasure.h"

#include <algorithm>
#include <random>

#include "StageSearch.h"

namespace solver {

nlohmann::json StageFigures::toJson() const {
    nlohmann::json j = {{"stage", stage},
                        {"won", won},
                        {"presses", presses},
                        {"winTime", winTime},
                        {"earlierFrames", earlier},
                        {"laterFrames", later},
                        {"tolerance", tolerance},
                        {"randomPlans", randomPlans},
                        {"randomWins", randomWins},
                        {"winShare", winShare()},
                        {"fewestRandomPresses", fewestRandomPresses},
                        {"blackOutEligible", blackOutEligible},
                        {"blackOutWon", blackOutWon},
                        {"stickyEligible", stickyEligible},
                        {"stickyWon", stickyWon}};
    if (blackOutPlan) j["blackOutPlan"] = blackOutPlan->describe();
    if (stickyPlan) j["stickyPlan"] = stickyPlan->describe();
    return j;
}

std::vector<PressPlan> StageMeasure::randomPlans(int stage, int count) {
    std::mt19937 random(static_cast<unsigned>(stage) * 7919u + 17u);
    const int drop = StageSearch::dropFrame();
    const int last = drop + StageSearch::windowFrames();
    std::uniform_int_distribution<int> flips(0, 4), at(drop + 5, last), length(2, 30);
    std::vector<PressPlan> plans;
    for (int i = 0; i < count; ++i) {
        std::vector<Press> presses = {{StageSearch::frameTime(drop), StageSearch::frameTime(drop + 4)}};
        for (int n = flips(random); n > 0; --n) {
            const int f = at(random);
            presses.push_back({StageSearch::frameTime(f), StageSearch::frameTime(f + length(random))});
        }
        plans.emplace_back(presses);
    }
    return plans;
}

double StageMeasure::tolerance(const PressPlan& plan, StageFigures* figures) {
    const std::size_t n = plan.presses().size();
    std::vector<PressPlan> plans = {plan};
    // The drop may come whenever the player likes, and the flips then follow
    // the egg: moving the drop moves the whole plan, a flip moves alone.
    auto moved = [&](std::size_t i, int k) {
        if (i > 0) return plan.shifted(i, k);
        PressPlan all = plan;
        for (std::size_t j = 0; j < n; ++j) all = all.shifted(j, k);
        return all;
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 1; k <= kReach; ++k) {
            plans.push_back(moved(i, -k));
            plans.push_back(moved(i, k));
        }
    }
    const std::vector<AttemptResult> results = pool_.run(setup_, plans);
    if (figures) {
        figures->won = results[0].won;
        figures->winTime = results[0].winTime;
        figures->presses = static_cast<int>(n);
    }
    if (!results[0].won) return 0;
    double narrowest = 1e9;
    for (std::size_t i = 0; i < n; ++i) {
        auto reach = [&](int side) {
            int k = 0;
            while (k < kReach && results[1 + i * 2 * kReach + static_cast<std::size_t>(k) * 2 + side].won) ++k;
            return k;
        };
        const int earlier = reach(0), later = reach(1);
        if (figures) {
            figures->earlier.push_back(earlier);
            figures->later.push_back(later);
        }
        narrowest = std::min(narrowest, (earlier + later + 1) / 30.0);
    }
    if (figures) figures->tolerance = narrowest;
    return narrowest;
}

void StageMeasure::variant(const PressPlan& plan, bool blackOut, bool& eligible, bool& won,
                           std::optional<PressPlan>& found) {
    StageSetup setup = setup_;
    setup.blackOut = blackOut;
    setup.sticky = !blackOut;
    const AttemptResult r = pool_.runOne(setup, plan);
    eligible = blackOut ? r.blackOut : r.sticky;
    won = r.won;
    if (!eligible || won) return;
    StageSearch search(pool_, setup, static_cast<int>(pool_.attempts()) + variantBudget_,
                       static_cast<unsigned>(setup.stage));
    if (auto f = search.solve()) {
        won = true;
        found = f->plan;
    }
}

StageFigures StageMeasure::measure(const PressPlan& plan) {
    StageFigures f;
    f.stage = setup_.stage;
    tolerance(plan, &f);

    const std::vector<PressPlan> random = randomPlans(setup_.stage, kRandomPlans);
    const std::vector<AttemptResult> results = pool_.run(setup_, random);
    f.randomPlans = static_cast<int>(random.size());
    for (std::size_t i = 0; i < random.size(); ++i) {
        if (!results[i].won) continue;
        ++f.randomWins;
        const int presses = static_cast<int>(random[i].presses().size());
        if (f.fewestRandomPresses == 0 || presses < f.fewestRandomPresses) f.fewestRandomPresses = presses;
    }

    variant(plan, true, f.blackOutEligible, f.blackOutWon, f.blackOutPlan);
    variant(plan, false, f.stickyEligible, f.stickyWon, f.stickyPlan);
    return f;
}

} // namespace solver
