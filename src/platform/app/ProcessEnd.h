#pragma once

namespace engine {

// How the game's own process ends once a run has stopped: every thread joined, every
// file flushed and closed, the settings database closed. What is left is memory, and
// the operating system takes that back with the process faster than freeing it piece
// by piece would; so the process ends at once with the run's status.
//
// Sanitizer builds free everything and end the usual way (their leak and race checks
// need every free and the normal exit), and a run inside another program (tests,
// tools, benchmarks) always frees and returns.
class ProcessEnd {
public:
    // True when this build frees everything at the end of a run even in the game's own process.
    static bool freesEverything();
    // Flushes the standard streams and ends the process with `status`; no exit handlers run.
    [[noreturn]] static void now(int status);
};

} // namespace engine
