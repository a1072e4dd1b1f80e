#pragma once

// Plays one stage of the game as shipped: the binary run headless with a
// scripted input, either started directly on the stage (--stage) or through the
// loading screen and the menu from fresh settings that have the stage reached.

#include <string>

namespace testsupport {

enum class StageStart { Direct, ThroughMenu };

// When the stage starts on a direct start (--stage), on the run's clock.
constexpr double kDirectStageStart = 0.1;

struct StageOutcome {
    bool won = false;      // the trace shows the win screen
    int storedStage = 0;   // "Stage" in the settings after the run
    double startTime = -1; // run clock at the start of the stage
    double winTime = -1;   // run clock at the win screen
    std::string error;     // the run failed or the stage never started
    // The play field heard: knocks of the egg on the stage, their volumes, the
    // least time between two of them, and whether the win jingle played.
    int hits = 0;
    double quietestHit = 1.0, loudestHit = 0.0;
    double closestHits = 1e9;
    bool winSound = false;
};

// `sticky` starts it as a sticky-wall stage (the count has reached its trigger).
StageOutcome playStage(int stage, const std::string& script, double seconds, bool sticky = false,
                       StageStart start = StageStart::Direct);

// The script with every event moved `offset` seconds later; comments are kept.
std::string shiftScript(const std::string& script, double offset);

} // namespace testsupport
