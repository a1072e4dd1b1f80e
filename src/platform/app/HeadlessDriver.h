#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/ScriptPlayer.h"
#include "platform/core/Time.h"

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
    using EventSink = ScriptPlayer::EventSink;
    using FrameHook = std::function<void(Engine&)>;

    HeadlessDriver(Engine& engine, Settings settings) : engine_(engine), settings_(settings), player_(engine) {}

    // The events still to come. Set during a run (from the after-frame hook), it
    // replaces what was left of the old script; events already due are handed
    // over before the next frame.
    void setScript(std::vector<ScriptEvent> events) { player_.setScript(std::move(events)); }
    // What stands for the script in error messages (its file).
    void setScriptName(std::string name) { player_.setScriptName(std::move(name)); }
    // Receives pointer and key events; app pause and resume go to the engine directly.
    // Without a sink they go to the engine's Input.
    void setEventSink(EventSink sink) { player_.setEventSink(std::move(sink)); }
    // Ends the run after the first frame at whose end `done` says true.
    void setStopWhen(std::function<bool()> done) { stopWhen_ = std::move(done); }
    // Called after every frame (screenshots, checks).
    void setAfterFrame(FrameHook hook) { afterFrame_ = std::move(hook); }

    // Runs until the stop condition or until the game quits. Returns frames run.
    std::uint64_t run();
    // Why the run stopped early ("FILE:LINE: reason"), or empty.
    const std::string& error() const { return player_.error(); }

private:
    Engine& engine_;
    Settings settings_;
    ScriptPlayer player_;
    FrameHook afterFrame_;
    std::function<bool()> stopWhen_;
};

} // namespace engine
