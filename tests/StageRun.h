#pragma once

// Plays one stage of the game as shipped: the binary run headless from fresh
// settings that start it on the given stage, with a scripted input.

#include <string>

namespace testsupport {

struct StageOutcome {
    bool won = false;    // the trace shows the win screen
    int storedStage = 0; // "Stage" in the settings after the run
    std::string error;   // the run failed or the stage never started
};

// `sticky` starts it as a sticky-wall stage (the count has reached its trigger).
StageOutcome playStage(int stage, const std::string& script, double seconds, bool sticky = false);

} // namespace testsupport
