#pragma once

#include <filesystem>
#include <vector>

#include "AttemptResult.h"
#include "PressPlan.h"
#include "StageAttempt.h"

namespace solver {

// Plays many press plans on one stage side by side. Every attempt runs in a
// child process of its own (forked from this one, which itself never runs the
// game), so no state of one run can leak into the next, and up to `jobs` run
// at once.
class AttemptPool {
public:
    AttemptPool(std::filesystem::path workFolder, int jobs);

    std::vector<AttemptResult> run(const StageSetup& setup, const std::vector<PressPlan>& plans);
    AttemptResult runOne(const StageSetup& setup, const PressPlan& plan) { return run(setup, {plan}).front(); }

    // Attempts made so far.
    long attempts() const { return attempts_; }

private:
    std::filesystem::path workFolder_;
    int jobs_;
    long attempts_ = 0;
};

} // namespace solver
