#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/SystemTable.h"
#include "platform/core/Time.h"

namespace engine {

// The engine: the scene, the clocks, the routines and the frame loop that the
// windowed and the headless drivers both call with their frame step.
//
// Threads. An engine belongs to the thread that runs its frames (the main thread):
// runFrame, the scene, the systems and the components are used only from it. Read
// from any thread: publishedTime, publishedFrame and runId; record may be called
// from any thread once the trace writer is set (the trace takes its own lock).
// runFrame is not re-entrant: nothing inside a frame (a component, a handler, a
// system) may run another one.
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

    // The systems the engine owns (Input, ScreenInput, TweenSystem, AnimationSystem,
    // RenderSystem; see the system table): made with the engine, the reference
    // stays valid until the engine is destroyed, after the scene's teardown.
    template <class T>
    T& system() {
        static_assert(systemRow(T::kSlot).owner == SystemOwner::Engine, "made by the application: use joined<T>()");
        return static_cast<T&>(*owned_[slotIndex(T::kSlot)]);
    }
    template <class T>
    const T& system() const {
        return const_cast<Engine*>(this)->system<T>();
    }

    // Systems made by the application (the physics world, audio, video players, the
    // outside services' stand-ins, observers of tools and tests) take part in the
    // frame from join until leave, in the place the system table gives their slot.
    // Joining twice changes nothing; leave returns whether it was there. Either may
    // be called during a phase: a system joining a later slot of the running phase
    // takes its turn in it, one that left takes no further turn.
    void join(SystemSlot slot, EngineSystem& system);
    bool leave(EngineSystem& system);
    // The first joined system of type T (in T's slot) that has not left, or null.
    template <class T>
    T* joined() const {
        static_assert(systemRow(T::kSlot).owner == SystemOwner::Application, "owned by the engine: use system<T>()");
        for (EngineSystem* s : joined_[slotIndex(T::kSlot)]) {
            if (auto* t = dynamic_cast<T*>(s)) return t;
        }
        return nullptr;
    }

    // One frame: `realStep` ticks of real time have passed since the last one.
    // The steps, in order (the systems' turns are the phases of the system table):
    //   0. Begin phase; app pause and resume reports; pending start steps
    //   1. per physics step due: fixed updates, Physics phase, routines waiting for it
    //   2. Input phase
    //   3. updates
    //   4. routines waiting for the frame or for seconds
    //   5. Advance phase
    //   6. late updates; deferred destruction; Draw phase
    // A component enabled during a frame starts at step 0 of the next one and takes
    // part in the steps from then on.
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

    // Observable events for the trace (no-op without one). Set the writer before the
    // first frame and leave it; record may then be called from any thread.
    using TraceWriter = std::function<void(std::string_view kind, const nlohmann::json& fields)>;
    void setTraceWriter(TraceWriter writer) { traceWriter_ = std::move(writer); }
    bool tracing() const { return static_cast<bool>(traceWriter_); }
    void record(std::string_view kind, const nlohmann::json& fields = nlohmann::json::object());

    // Destroys the whole scene (on-disable and on-destroy run), then stops the engine's
    // systems (their threads joined). Called by the destructor too. The engine is freed
    // apart: after this, it and its systems hold memory only.
    void shutdown();

private:
    void deliverAppPause();
    void runStarts();
    // Calls `turn` for every system of the phase, in the order of the system table.
    template <class Turn>
    void runPhase(FramePhase phase, Turn turn);
    void dropLeftSystems();
    // Calls `call` on every started live component whose class has `step`.
    template <class Call>
    void runStep(Component::FrameStep step, const char* what, Call call);

    Time time_;
    RoutineScheduler routines_;
    Scene scene_;
    Random random_;
    // Indexed by slot. Owned systems are made in the constructor and go after the
    // scene's teardown; a joined system that leaves reads null until the frame ends.
    std::unique_ptr<EngineSystem> owned_[kSystemSlotCount];
    std::vector<EngineSystem*> joined_[kSystemSlotCount];
    int phaseDepth_ = 0;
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
