#pragma once

#include <filesystem>
#include <vector>

#include "AttemptResult.h"
#include "PressPlan.h"
#include "StageAttempt.h"

namespace solver {

// Plays many press plans on one stage side by side, up to `jobs` at once. The
// plans of one call share a single start of the game up to their first press
// (SnapshotRun); where that cannot be, or when asked, every attempt is a whole
// run in a child process of its own. This process itself never runs the game,
// so no state of one call can leak into the next.
class AttemptPool {
public:
    AttemptPool(std::filesystem::path workFolder, int jobs);

    // Whole runs only (to compare with shared starts, or to measure them).
    void setShareStart(bool share) { shareStart_ = share; }

    std::vector<AttemptResult> run(const StageSetup& setup, const std::vector<PressPlan>& plans);
    AttemptResult runOne(const StageSetup& setup, const PressPlan& plan) { return run(setup, {plan}).front(); }
    // Every plan as a whole run of its own, from the start of the game.
    std::vector<AttemptResult> runWhole(const StageSetup& setup, const std::vector<PressPlan>& plans);

    // Attempts made so far.
    long attempts() const { return attempts_; }

private:
    std::filesystem::path workFolder_;
    int jobs_;
    long attempts_ = 0;
    bool shareStart_ = true;
};

} // namespace solver
