#pragma once

#include <filesystem>
#include <string>

#include "AttemptResult.h"
#include "PressPlan.h"

namespace engine {
class SettingsStore;
}

namespace solver {

// How a stage is played: which stage, for how long, from which stored settings.
struct StageSetup {
    int stage = 1;
    double seconds = 16;
    bool sticky = false;              // the settings make this start a sticky-wall stage
    bool blackOut = false;            // the settings make this start a black-out stage
    bool throughMenu = false;         // start through the loading screen and the menu, not directly
    bool stopEarly = true;            // end the run as soon as its outcome is settled
    bool seeSolid = false;            // note what is solid on the screen once the egg rests on a ledge
    std::string script;               // when set, played instead of the plan's presses (drags and all)
    std::filesystem::path executable; // the game's resource store is found beside it
};

// One headless run of the real game, in this process: a fresh data folder, the
// plan's presses as the input script, the scene built as the game builds it, and
// an EggWatch reporting what the egg did. The run starts directly on the stage
// (as --stage does), or through the start-up chain and the menu with the stage
// stored as the one reached.
class StageAttempt {
public:
    static AttemptResult run(const StageSetup& setup, const PressPlan& plan, const std::filesystem::path& workFolder);

    // Stores "Stage" (and, for a sticky-wall or black-out start, the counters
    // that make it one) in a new settings database at `file`.
    static void seedSettings(const std::filesystem::path& file, const StageSetup& setup);
    static void seedSettings(engine::SettingsStore& store, const StageSetup& setup);
};

} // namespace solver
