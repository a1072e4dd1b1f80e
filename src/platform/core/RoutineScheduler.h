#pragma once

#include <memory>
#include <vector>

#include "platform/core/RoutineState.h"

namespace engine {

class Time;

// Resumes routines at the points of the frame their waits name.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts a routine owned by `owner` and runs it up to its first wait.
    RoutineHandle start(Component& owner, Routine routine);
    std::shared_ptr<RoutineState> startState(Component& owner, Routine::Handle handle);

    // Ends the routines of `owner` (they never resume; one running now ends at its next wait).
    void stopAll(Component& owner);
    void stop(const RoutineHandle& handle);

    // Frame phases.
    void resumePhysicsStepWaiters();
    void resumeFrameAndTimeWaiters();

    // Called by the wait awaiters.
    void enqueueWait(RoutineState& state, WaitAwaiter::Kind kind, Ticks duration);
    // `waiter`, taking its step now, goes on when `target` ends.
    void addWaiter(RoutineState& target, const RoutineState& waiter);

    std::size_t waitingCount() const { return stepWaiters_.size() + timedWaiters_.size(); }
    const Time& time() const { return time_; }

private:
    void resume(std::shared_ptr<RoutineState> state);
    template <typename IsDue>
    void pass(std::vector<std::shared_ptr<RoutineState>>& queue, const IsDue& isDue);
    void finish(const std::shared_ptr<RoutineState>& state);
    void stopMarked(std::vector<std::shared_ptr<RoutineState>>& states);
    void destroyFrame(RoutineState& state);
    std::shared_ptr<RoutineState> stepping(const RoutineState& state) const;

    const Time& time_;
    std::vector<std::shared_ptr<RoutineState>> stepWaiters_;
    std::vector<std::shared_ptr<RoutineState>> timedWaiters_;
    std::vector<std::shared_ptr<RoutineState>> passing_; // the queue a pass walks
    std::shared_ptr<RoutineState>* stepping_ = nullptr;  // the routine taking its step now
};

} // namespace engine
