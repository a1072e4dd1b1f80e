#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

class EngineSystem;

// The engine: the scene, the clocks, the routines and the frame loop that the
// windowed and the headless drivers both call with their frame step.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game runs in (the most recently made one that still exists).
    static Engine& current();
    static Engine* currentOrNull();

    Scene& scene() { return scene_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    RoutineScheduler& routines() { return routines_; }
    Random& random() { return random_; }

    // The real time and frame number of the frame being run, readable from any thread
    // (the trace stamps lines that worker threads write with them).
    double publishedTime() const { return ticksToSeconds(publishedRealTicks_.load(std::memory_order_relaxed)); }
    std::uint64_t publishedFrame() const { return publishedFrame_.load(std::memory_order_relaxed); }

    // A number that differs for every engine made in this process.
    std::uint64_t runId() const { return runId_; }

    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);

    // One frame: `realStep` ticks of real time have passed since the last one.
    void runFrame(Ticks realStep);

    // App pause and resume, reported to the components at the start of the next frame.
    void postAppPause(bool paused);

    // The run ends after the current frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Whether the last reported app state was paused.
    bool appPaused() const { return appPaused_; }
    // A leaving player is reported as "app paused" first: unless the app is already
    // paused, this reports the pause and runs one more frame of no time to deliver it.
    void reportPauseBeforeLeaving();

    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Debug-build flag: on in development builds, off only in distribution builds.
    static constexpr bool isDebugBuild() { return SUNNYSIDE_DEBUG_BUILD != 0; }

    bool headless() const { return headless_; }
    void setHeadless(bool h) { headless_ = h; }

    // The stage a --stage run starts on at once (no loading screen, no menu);
    // 0 for a start through the menu.
    int directStage() const { return directStage_; }
    void setDirectStage(int stage) { directStage_ = stage > 0 ? stage : 0; }

    // Observable events for the trace (no-op without one).
    using TraceWriter = std::function<void(std::string_view kind, const nlohmann::json& fields)>;
    void setTraceWriter(TraceWriter writer) { traceWriter_ = std::move(writer); }
    bool tracing() const { return static_cast<bool>(traceWriter_); }
    void record(std::string_view kind, const nlohmann::json& fields = nlohmann::json::object());

    // Destroys the whole scene (on-disable and on-destroy run). Called by the destructor too.
    void shutdown();

private:
    void deliverAppPause();
    void runStarts();

    Time time_;
    RoutineScheduler routines_;
    Scene scene_;
    Random random_;
    std::vector<EngineSystem*> systems_;
    std::vector<bool> pendingPause_;
    std::uint64_t runId_;
    int targetFrameRate_ = 30;
    bool quitRequested_ = false;
    bool appPaused_ = false;
    bool headless_ = false;
    int directStage_ = 0;
    bool shutDown_ = false;
    TraceWriter traceWriter_;
    Engine* previous_ = nullptr;
    std::atomic<Ticks> publishedRealTicks_{0};
    std::atomic<std::uint64_t> publishedFrame_{0};
};

} // namespace engine
