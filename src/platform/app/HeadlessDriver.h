#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/input/InputScript.h"

namespace engine {

class Engine;

// Runs the frame loop on a virtual clock with a fixed frame step: no window,
// no audio device. Scripted input is handed over at the first frame whose end
// time reaches the event's time. A scripted tap presses the named on-screen
// control at its centre in that frame and releases it in the next; when no such
// control is shown the run stops with an error naming the script line.
class HeadlessDriver {
public:
    struct Settings {
        Ticks frameStep = kTicksPerSecond / 30;
        std::optional<Ticks> stopAfter; // real time
        std::optional<std::uint64_t> stopAfterFrames;
    };
    using EventSink = std::function<void(const ScriptEvent&)>;
    using FrameHook = std::function<void(Engine&)>;

    HeadlessDriver(Engine& engine, Settings settings) : engine_(engine), settings_(settings) {}

    // The events still to come. Set during a run (from the after-frame hook), it
    // replaces what was left of the old script; events already due are handed
    // over before the next frame. `name` stands for the script in error messages.
    void setScript(std::vector<ScriptEvent> events, std::string name = "input") {
        script_ = std::move(events);
        next_ = 0;
        scriptName_ = std::move(name);
    }
    // Receives pointer and key events; app pause and resume go to the engine directly.
    // Without a sink they go to the engine's Input.
    void setEventSink(EventSink sink) { sink_ = std::move(sink); }
    // Ends the run after the first frame at whose end `done` says true.
    void setStopWhen(std::function<bool()> done) { stopWhen_ = std::move(done); }
    // Called after every frame (screenshots, checks).
    void setAfterFrame(FrameHook hook) { afterFrame_ = std::move(hook); }

    // Runs until the stop condition or until the game quits. Returns frames run.
    std::uint64_t run();
    // Why the run stopped early ("FILE:LINE: reason"), or empty.
    const std::string& error() const { return error_; }

private:
    Engine& engine_;
    Settings settings_;
    // Hands a pointer or key event to the sink or the engine's Input.
    void send(const ScriptEvent& event);
    // Presses the control a tap names; false (and error_ set) when none is shown.
    bool pressControl(const ScriptEvent& tap);

    std::vector<ScriptEvent> script_;
    std::size_t next_ = 0;
    std::string scriptName_;
    std::string error_;
    EventSink sink_;
    FrameHook afterFrame_;
    std::function<bool()> stopWhen_;
};

} // namespace engine
