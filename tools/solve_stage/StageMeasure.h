#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "AttemptPool.h"
#include "PressPlan.h"

namespace solver {

// How far a drag of the winning plan may be changed and the stage still won.
struct DragFigures {
    int press = 0;                            // which press of the plan
    double pullLength = 0, pullAngle = 0;     // world units; degrees anticlockwise from +x
    int releaseEarlier = 0, releaseLater = 0; // frames the release alone may move
    int downEarlier = 0, downLater = 0;       // frames the touch-down alone may move
    double shorter = 0, longer = 0;           // share the pull may be shortened or lengthened
    double turnLeft = 0, turnRight = 0;       // degrees the pull may turn either way

    nlohmann::json toJson() const;
};

// Where the egg first comes to rest on a ledge, as a player waiting to fling
// it would see: the moment and the spot (viewport units).
struct LedgeRest {
    bool ledge = false; // the stage has ground to fling the egg from
    double at = -1;     // -1 when the egg was not seen resting there
    double x = 0.5, y = 0.3;
    // What the player aims with there: the pan (viewport units), the
    // launcher's speed per world unit of pull and its dots' gravity.
    double panX = 0.5, panY = 0.1;
    double powerX = 6, powerY = 6, gravity = -9.81;
    std::string solid; // AttemptResult's cells of what is solid on the screen
};

// How fair and how hard one stage is, measured around its winning plan.
struct StageFigures {
    int stage = 0;
    bool won = false; // the plan wins the stage
    int presses = 0;  // presses of the plan, the drop included
    double winTime = 0;
    bool dropAloneWins = false; // the drop alone, tapped, held or held to the end
    // Per press: how many frames it may come earlier, and later, and the stage
    // still be won (up to kReach each way). A flip or a drag moves alone (its
    // moves with it); moving the drop moves the whole plan, since the rest
    // follows the egg. A press moved before a drag still wins when the drag,
    // aimed again a step (kPullStep longer or shorter, kTurnStep turned) from
    // where the egg now rests, wins: the player aims with the dots.
    std::vector<int> earlier, later;
    std::vector<DragFigures> drags;
    // The narrowest window of winning moments, in seconds, of any press, a
    // drag's release and touch-down each counted on its own.
    double tolerance = 0;
    bool ledge = false;  // random drags were played too
    int randomPlans = 0; // the fixed budget of random plans played
    int randomWins = 0;
    int randomDrags = 0, randomDragWins = 0; // of those, the ones that drag
    int fewestRandomPresses = 0;             // of the random plans that won; 0 when none did
    // The variants the stage may be played as, and whether it is won there.
    bool blackOutEligible = false, blackOutWon = false;
    bool stickyEligible = false, stickyWon = false;
    std::optional<PressPlan> blackOutPlan, stickyPlan; // a plan found for the variant

    double winShare() const { return randomPlans > 0 ? static_cast<double>(randomWins) / randomPlans : 0; }
    nlohmann::json toJson() const;
};

// Measures a stage: the tolerance of every press of its winning plan (and of
// every drag's release, touch-down and pull), the share of a fixed budget of
// random plans that win, and, where the stage may be played as a black-out
// or a sticky-wall stage, whether the plan (or else one found for it) wins
// there too.
class StageMeasure {
public:
    // How far a press is moved each way, in frames.
    static constexpr int kReach = 9;
    static constexpr int kRandomPlans = 200;
    // A drag's pull is made shorter and longer by steps of kPullStep, and turned
    // by steps of kTurnStep degrees, kPullSteps times each way.
    static constexpr double kPullStep = 0.05, kTurnStep = 3.0;
    static constexpr int kPullSteps = 5;

    StageMeasure(AttemptPool& pool, StageSetup setup, int variantBudget)
        : pool_(pool), setup_(std::move(setup)), variantBudget_(variantBudget) {}

    StageFigures measure(const PressPlan& plan);
    // Only the tolerance (the first part of measure()); 0 when the plan does not win.
    double tolerance(const PressPlan& plan, StageFigures* figures = nullptr);

    // Whether the stage has a ledge, and where and when the egg comes to rest
    // on it: with the presses of `plan` before its first drag, or else with
    // the drop alone. The drop-alone plans' outcome comes back in `dropWins`.
    LedgeRest ledgeRest(const PressPlan& plan, bool* dropWins = nullptr);

    // The random plans of the budget for `stage`: the drop, then none to four
    // flips of random length at random moments of the fall. On a stage with a
    // ledge every other plan is the drop, up to two flips and a drag: pressed
    // on the egg in the second and a half after it comes to rest and pulled
    // over 0.15 to 0.6 s as a player aiming the dots at the pan would
    // (PlayerAim), the finger staying on the screen. When the egg was not seen
    // resting, the drag comes at a random moment of the fall, pulled 0.6 to 3.5
    // world units in any direction. The same for every run.
    static std::vector<PressPlan> randomPlans(int stage, int count, const LedgeRest& rest = {});

    // Plans near `plan`: each press moved earlier and later (a drag after it
    // aimed again a step), each drag let go and touched down earlier and
    // later, its pull lengthened, shortened and turned; the same plans the
    // tolerance plays.
    static std::vector<PressPlan> neighbours(const PressPlan& plan);

private:
    double playTolerance(const PressPlan& plan, StageFigures& figures);
    void variant(const PressPlan& plan, bool blackOut, bool& eligible, bool& won, std::optional<PressPlan>& found);

    AttemptPool& pool_;
    StageSetup setup_;
    int variantBudget_;
};

} // namespace solver
