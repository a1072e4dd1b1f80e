/*
 * Steps the engine by a fixed amount until a limit, a quit, a script error or the stop condition
 * ends the run, feeding the script before each frame and calling the hook after it.
 */
#include "platform/app/HeadlessDriver.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

std::uint64_t HeadlessDriver::run() {
    std::uint64_t frames = 0;
    Ticks now = 0;
    for (;;) {
        // Both limits are tested before a frame, so a limit of 0 runs none. With a step of 10
        // ticks and stopAfter at 25, frames start at 0, 10 and 20.
        if (settings_.stopAfterFrames && frames >= *settings_.stopAfterFrames) break;
        if (settings_.stopAfter && now >= *settings_.stopAfter) break;
        // Subtracting on this side keeps now + frameStep from being computed past the latest time.
        if (now > kMaxClockTicks - settings_.frameStep) {
            Log::warning("The run ends: the game clock has reached its latest time");
            break;
        }
        const Ticks frameEnd = now + settings_.frameStep;
        if (!player_.feed(frameEnd)) return frames;
        engine_.runFrame(settings_.frameStep);
        now = frameEnd;
        ++frames;
        if (afterFrame_) afterFrame_(engine_);
        if (engine_.quitRequested()) {
            engine_.reportPauseBeforeLeaving();
            break;
        }
        if (stopWhen_ && stopWhen_()) break;
    }
    return frames;
}

} // namespace engine
