#include "platform/app/HeadlessDriver.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/ScreenInput.h"

namespace engine {

void HeadlessDriver::send(const ScriptEvent& event) {
    if (sink_) {
        sink_(event);
    } else {
        engine_.system<Input>().pushScriptEvent(event);
    }
}

bool HeadlessDriver::pressControl(const ScriptEvent& tap) {
    const std::optional<Vec2> centre = engine_.system<ScreenInput>().controlCentre(tap.name);
    if (!centre) {
        error_ = scriptName_ + ":" + std::to_string(tap.line) + ": no shown, enabled control named '" + tap.name +
                 "' at " + std::to_string(engine_.time().unscaledTime()) + " s";
        return false;
    }
    const Input& input = engine_.system<Input>();
    ScriptEvent press = tap;
    press.kind = ScriptEvent::Kind::Down;
    press.x = centre->x / static_cast<float>(std::max(input.screenWidth(), 1));
    press.y = centre->y / static_cast<float>(std::max(input.screenHeight(), 1));
    send(press);
    return true;
}

std::uint64_t HeadlessDriver::run() {
    std::uint64_t frames = 0;
    Ticks now = 0;
    bool releaseTap = false;
    for (;;) {
        if (settings_.stopAfterFrames && frames >= *settings_.stopAfterFrames) break;
        if (settings_.stopAfter && now >= *settings_.stopAfter) break;
        if (now > kMaxClockTicks - settings_.frameStep) {
            Log::warning("The run ends: the game clock has reached its latest time");
            break;
        }
        const Ticks frameEnd = now + settings_.frameStep;
        if (releaseTap) {
            ScriptEvent release;
            release.kind = ScriptEvent::Kind::Up;
            send(release);
            releaseTap = false;
        }
        while (next_ < script_.size() && secondsToTicks(script_[next_].time) <= frameEnd) {
            const ScriptEvent e = script_[next_++];
            if (e.kind == ScriptEvent::Kind::AppPause) {
                engine_.postAppPause(true);
            } else if (e.kind == ScriptEvent::Kind::AppResume) {
                engine_.postAppPause(false);
            } else if (e.kind == ScriptEvent::Kind::Tap) {
                if (!pressControl(e)) return frames;
                releaseTap = true;
            } else {
                send(e);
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
