#include "platform/app/HeadlessDriver.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace engine {

std::uint64_t HeadlessDriver::run() {
    std::uint64_t frames = 0;
    Ticks now = 0;
    for (;;) {
        if (settings_.stopAfterFrames && frames >= *settings_.stopAfterFrames) break;
        if (settings_.stopAfter && now >= *settings_.stopAfter) break;
        if (now > kMaxClockTicks - settings_.frameStep) {
            Log::warning("The run ends: the game clock has reached its latest time");
            break;
        }
        const Ticks frameEnd = now + settings_.frameStep;
        while (next_ < script_.size() && secondsToTicks(script_[next_].time) <= frameEnd) {
            const ScriptEvent e = script_[next_++];
            if (e.kind == ScriptEvent::Kind::AppPause) {
                engine_.postAppPause(true);
            } else if (e.kind == ScriptEvent::Kind::AppResume) {
                engine_.postAppPause(false);
            } else if (sink_) {
                sink_(e);
            } else {
                engine_.system<Input>().pushScriptEvent(e);
            }
        }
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
