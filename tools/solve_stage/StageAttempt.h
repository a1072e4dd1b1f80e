#pragma once

#include <filesystem>
#include <string>

#include "AttemptResult.h"
#include "PressPlan.h"

namespace solver {

// How a stage is played: which stage, for how long, from which stored settings.
struct StageSetup {
    int stage = 1;
    double seconds = 16;
    bool sticky = false;              // the settings make this start a sticky-wall stage
    bool stopEarly = true;            // end the run as soon as its outcome is settled
    std::string script;               // when set, played instead of the plan's presses (drags and all)
    std::filesystem::path executable; // the game's resource store is found beside it
};

// One headless run of the real game, in this process: a fresh data folder with
// the stage stored, the plan's presses as the input script, the scene built as
// the game builds it, and an EggWatch reporting what the egg did.
class StageAttempt {
public:
    static AttemptResult run(const StageSetup& setup, const PressPlan& plan, const std::filesystem::path& workFolder);

    // Stores "Stage" (and, for a sticky-wall start, the sticky-wall counters) in
    // a new settings database at `file`.
    static void seedSettings(const std::filesystem::path& file, int stage, bool sticky);
};

} // namespace solver
