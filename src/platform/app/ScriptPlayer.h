#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/input/InputScript.h"

namespace engine {

class Engine;

// Plays an input script into the engine, frame by frame, for the headless and the
// windowed driver alike. Before each frame the driver hands over the time the
// frame will end at (seconds since start on the unscaled clock); every event due
// by then goes out in order: app pause and resume to the engine, pointer and key
// events to the sink (the engine's Input when there is none). A tap presses the
// named on-screen control at its centre and releases it before the next frame.
//
// Beside a real pointer (a windowed run) the pointer has one holder at a time.
// While the real mouse button or finger is down, the script's down, and its moves
// and up until its next down, are dropped (a tap too); while the script holds the
// pointer, pointerHeld() tells the driver to keep the real presses away. Keys and
// gamepad buttons are shared, as from a second keyboard.
class ScriptPlayer {
public:
    using EventSink = std::function<void(const ScriptEvent&)>;

    explicit ScriptPlayer(Engine& engine) : engine_(engine) {}

    // The events still to come; replaces what was left of the old script.
    void setScript(std::vector<ScriptEvent> events) {
        script_ = std::move(events);
        next_ = 0;
    }
    void setScriptName(std::string name) { name_ = std::move(name); }
    const std::string& scriptName() const { return name_; }
    void setEventSink(EventSink sink) { sink_ = std::move(sink); }
    // Whether a real pointer is held down; without one the script has the pointer to itself.
    void setRealPointerHeld(std::function<bool()> held) { realHeld_ = std::move(held); }

    // Hands over what is due by frameEnd. False (and error() set) when a tap names
    // no shown, enabled control; the events after it stay unplayed.
    bool feed(Ticks frameEnd);

    bool finished() const { return next_ >= script_.size() && !releaseTap_; }
    bool empty() const { return script_.empty(); }
    // Whether the script holds the pointer down (a down not yet let go, a tap pressed).
    bool pointerHeld() const { return holding_ || releaseTap_; }
    // Why playing stopped ("FILE:LINE: reason"), or empty.
    const std::string& error() const { return error_; }

private:
    void send(const ScriptEvent& event);
    // False when the script's pointer event must not reach the game (a real press holds it).
    bool pointerFree() const;
    bool pressControl(const ScriptEvent& tap);

    Engine& engine_;
    std::vector<ScriptEvent> script_;
    std::size_t next_ = 0;
    bool releaseTap_ = false;
    bool holding_ = false; // a scripted down that reached the game, not yet let go
    std::string name_ = "input";
    std::string error_;
    EventSink sink_;
    std::function<bool()> realHeld_;
};

} // namespace engine
