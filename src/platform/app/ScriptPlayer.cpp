/*
 * Sends due script events to the engine or the sink and keeps track of whether the script holds
 * the pointer. feed() lets go of the last tap, then works through the events in order; each
 * pointer event must pass pointerFree(), and a tap is turned into a press by pressControl().
 */
#include "platform/app/ScriptPlayer.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/ScreenInput.h"

namespace engine {

void ScriptPlayer::send(const ScriptEvent& event) {
    if (sink_) {
        sink_(event);
    } else {
        engine_.system<Input>().pushScriptEvent(event);
    }
}

// A scripted down already in the game keeps the pointer, so a real press that begins later does
// not swallow its up.
bool ScriptPlayer::pointerFree() const { return !realHeld_ || holding_ || !realHeld_(); }

bool ScriptPlayer::pressControl(const ScriptEvent& tap) {
    const std::optional<Vec2> centre = engine_.system<ScreenInput>().controlCentre(tap.name);
    if (!centre) {
        error_ = name_ + ":" + std::to_string(tap.line) + ": no shown, enabled control named '" + tap.name + "' at " +
                 std::to_string(engine_.time().unscaledTime()) + " s";
        return false;
    }
    const Input& input = engine_.system<Input>();
    ScriptEvent press = tap;
    press.kind = ScriptEvent::Kind::Down;
    // The press is given as a fraction of the screen: a centre at 270 on a width of 540 becomes
    // 0.5. The lower bound of 1 avoids dividing by zero.
    press.x = centre->x / static_cast<float>(std::max(input.screenWidth(), 1));
    press.y = centre->y / static_cast<float>(std::max(input.screenHeight(), 1));
    send(press);
    return true;
}

bool ScriptPlayer::feed(Ticks frameEnd) {
    // Releasing before new events are read gives the game one frame with the control pressed.
    if (releaseTap_) {
        ScriptEvent release;
        release.kind = ScriptEvent::Kind::Up;
        send(release);
        releaseTap_ = false;
        holding_ = false;
    }
    while (next_ < script_.size() && secondsToTicks(script_[next_].time) <= frameEnd) {
        // The event is copied, so it stays valid even if the sink replaces the script.
        const ScriptEvent e = script_[next_++];
        switch (e.kind) {
            case ScriptEvent::Kind::AppPause: engine_.postAppPause(true); break;
            case ScriptEvent::Kind::AppResume: engine_.postAppPause(false); break;
            case ScriptEvent::Kind::Tap:
                if (!pointerFree()) break;
                if (!pressControl(e)) {
                    next_ = script_.size();
                    return false;
                }
                releaseTap_ = true;
                break;
            case ScriptEvent::Kind::Down:
            case ScriptEvent::Kind::Move:
            case ScriptEvent::Kind::Up:
                if (!pointerFree()) break;
                // Set only for events that get through, so a dropped down never counts as held.
                if (e.kind != ScriptEvent::Kind::Move) holding_ = e.kind == ScriptEvent::Kind::Down;
                send(e);
                break;
            default: send(e); break;
        }
    }
    return true;
}

} // namespace engine
