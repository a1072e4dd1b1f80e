#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Routine.h"

namespace engine {

// Book-keeping of one started routine; shared (through RoutinePtr) between the
// scheduler, the owning component's list and any handles. Kept small: a frame
// with many waiting routines walks all of them.
struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    Ticks waitUntil = 0;
    std::uint64_t waitSince = 0; // frame number or physics step count at the wait
    WaitAwaiter::Kind waitKind = WaitAwaiter::Kind::Frame;
    // The queue the routine joins when the step it is taking ends: set by its wait.
    enum class Queue : std::uint8_t { None, Steps, Timed };
    Queue queueAfterStep = Queue::None;
    std::uint32_t refs = 0;      // RoutinePtrs held
    std::uint32_t ownerSlot = 0; // its place in the owner's list of routines
    bool running = false;        // inside a resume right now
    bool finished = false;       // ended normally, by an error, or stopped
    bool stopped = false;        // stopped by its owner or by deactivation

    // Routines waiting for this one to end, in the order they began to wait: the
    // first here (most routines have one, the routine that started them), any
    // others in a list made with the second.
    RoutinePtr firstWaiter;
    std::unique_ptr<std::vector<RoutinePtr>> moreWaiters;
};

} // namespace engine
