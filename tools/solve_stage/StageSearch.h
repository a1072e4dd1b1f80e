#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AttemptPool.h"
#include "PressPlan.h"

namespace solver {

// Searches press timings that win a stage: first the drop alone (which, from
// stage 2 on, must not win), then the drop followed by one flip at every
// moment of the fall, then mixtures of the best plans so far with their presses
// moved, lengthened, added or dropped. Plans are ranked by a win first and
// then by how close the egg came to the pan.
class StageSearch {
public:
    struct Found {
        PressPlan plan;
        AttemptResult result;
        long attempts = 0;
    };

    StageSearch(AttemptPool& pool, StageSetup setup, int budget, unsigned seed = 1);

    // The drop alone, in the ways a player may do it: a short tap, a longer
    // hold, and a press held to the end of the run.
    std::vector<PressPlan> dropOnlyPlans() const;
    // The first drop-only plan that wins, if any.
    std::optional<Found> dropOnlyWin();
    // A winning plan, or nothing within the budget.
    std::optional<Found> solve();
    // Of the plans made of the drop and one flip, the one whose flip may move
    // the furthest earlier and later and still win: the flip at every frame of
    // the fall, held for a few lengths, and the middle of the longest run of
    // winning frames. Nothing when no such plan wins.
    std::optional<Found> widestSingleFlip();

    // Drags near the first drag of `kept`: moved earlier and later, pulled
    // shorter and longer, turned either way. Of those that win, up to `count`,
    // the ones with the most winning neighbours first (the middle of a wide
    // patch of wins).
    std::vector<PressPlan> widerDrags(const PressPlan& kept, std::size_t count);

    // The frame of the drop press (the hand is ready just before it), and how
    // many frames after it flips are looked for.
    static int dropFrame();
    static int windowFrames();

    // Presses are placed in the middle of a frame of the game's 1/30 s clock.
    static double frameTime(int frame);
    static int frameOf(double t);

private:
    struct Ranked {
        PressPlan plan;
        AttemptResult result;
        double score = 0;
    };
    static double score(const AttemptResult& r);
    std::optional<Found> runBatch(const std::vector<PressPlan>& plans, std::vector<Ranked>& pool);
    PressPlan mutate(const PressPlan& plan);

    AttemptPool& pool_;
    StageSetup setup_;
    int budget_;
    std::mt19937 random_;
};

} // namespace solver
