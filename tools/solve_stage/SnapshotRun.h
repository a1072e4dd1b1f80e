#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "AttemptResult.h"
#include "PressPlan.h"
#include "StageAttempt.h"

namespace solver {

// Plays many press plans on one stage from a single start of the game. A child
// process starts the game directly on the stage and runs it up to the frame
// before the first press of any plan; there it forks one grandchild per plan
// (up to `jobs` at once), each of which takes its plan's presses as the rest of
// the script and plays on. What comes before the first press is the same for
// every plan, so it is run once, and a grandchild plays exactly what a whole run
// with its plan would play from that frame on.
//
// A fork copies only the thread that makes it, so the start is only shared when
// the game runs on one thread at that frame; otherwise, and for runs through the
// menu or with a script of their own, there is no result and the caller plays
// each plan as a whole run.
class SnapshotRun {
public:
    static std::optional<std::vector<AttemptResult>> run(const StageSetup& setup, const std::vector<PressPlan>& plans,
                                                         const std::filesystem::path& workFolder, int jobs);
};

} // namespace solver
