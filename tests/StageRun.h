#pragma once

// Plays one stage of the game as shipped: the binary run headless from fresh
// settings that start it on the given stage, with a scripted input.

#include <string>

namespace testsupport {

struct StageOutcome {
    bool won = false;    // the trace shows the win screen
    int storedStage = 0; // "Stage" in the settings after the run
    std::string error;   // the run failed or the stage never started
    // The play field heard: knocks of the egg on the stage, their volumes, the
    // least time between two of them, and whether the win jingle played.
    int hits = 0;
    double quietestHit = 1.0, loudestHit = 0.0;
    double closestHits = 1e9;
    bool winSound = false;
};

// `sticky` starts it as a sticky-wall stage (the count has reached its trigger).
StageOutcome playStage(int stage, const std::string& script, double seconds, bool sticky = false);

} // namespace testsupport
