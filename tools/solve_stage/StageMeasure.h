#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "AttemptPool.h"
#include "PressPlan.h"

namespace solver {

// How fair and how hard one stage is, measured around its winning plan.
struct StageFigures {
    int stage = 0;
    bool won = false; // the plan wins the stage
    int presses = 0;  // presses of the plan, the drop included
    double winTime = 0;
    // Per press: how many frames it may come earlier, and later, and the stage
    // still be won (up to kReach each way). A flip moves alone; moving the drop
    // moves the whole plan, since the flips follow the egg.
    std::vector<int> earlier, later;
    double tolerance = 0; // the narrowest press's window of winning moments, in seconds
    int randomPlans = 0;  // the fixed budget of random plans played
    int randomWins = 0;
    int fewestRandomPresses = 0; // of the random plans that won; 0 when none did
    // The variants the stage may be played as, and whether it is won there.
    bool blackOutEligible = false, blackOutWon = false;
    bool stickyEligible = false, stickyWon = false;
    std::optional<PressPlan> blackOutPlan, stickyPlan; // a plan found for the variant

    double winShare() const { return randomPlans > 0 ? static_cast<double>(randomWins) / randomPlans : 0; }
    nlohmann::json toJson() const;
};

// Measures a stage: the tolerance of every press of its winning plan, the share
// of a fixed budget of random plans that win, and, where the stage may be played
// as a black-out or a sticky-wall stage, whether the plan (or else one found
// for it) wins there too.
class StageMeasure {
public:
    // How far a press is moved each way, in frames.
    static constexpr int kReach = 9;
    static constexpr int kRandomPlans = 200;

    StageMeasure(AttemptPool& pool, StageSetup setup, int variantBudget)
        : pool_(pool), setup_(std::move(setup)), variantBudget_(variantBudget) {}

    StageFigures measure(const PressPlan& plan);
    // Only the tolerance (the first part of measure()); 0 when the plan does not win.
    double tolerance(const PressPlan& plan, StageFigures* figures = nullptr);

    // The random plans of the budget for `stage`: the drop, then none to four
    // flips of random length at random moments of the fall. The same for every run.
    static std::vector<PressPlan> randomPlans(int stage, int count);

private:
    void variant(const PressPlan& plan, bool blackOut, bool& eligible, bool& won, std::optional<PressPlan>& found);

    AttemptPool& pool_;
    StageSetup setup_;
    int variantBudget_;
};

} // namespace solver
