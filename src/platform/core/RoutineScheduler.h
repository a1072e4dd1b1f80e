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
    RoutinePtr startState(Component& owner, Routine::Handle handle);

    // Ends the routines of `owner` (they never resume; one running now ends at its next wait).
    void stopAll(Component& owner);
    void stop(const RoutineHandle& handle);

    // Frame phases.
    void resumePhysicsStepWaiters();
    void resumeFrameAndTimeWaiters();

    // Called by the wait awaiters.
    void enqueueWait(RoutineState& state, WaitAwaiter::Kind kind, Ticks duration);
    // `waiter`, taking its step now, goes on when `target` ends.
    void addWaiter(RoutineState& target, RoutineState& waiter);

    std::size_t waitingCount() const { return stepWaiters_.size() + timedWaiters_.size(); }
    const Time& time() const { return time_; }

private:
    void resume(RoutinePtr state);
    template <typename IsDue>
    void pass(std::vector<RoutinePtr>& queue, const IsDue& isDue);
    void finish(const RoutinePtr& state);
    static void dropFromOwner(Component& owner, const RoutineState& state);
    void stopMarked(std::vector<RoutinePtr>& states);
    void destroyFrame(RoutineState& state);

    const Time& time_;
    std::vector<RoutinePtr> stepWaiters_;
    std::vector<RoutinePtr> timedWaiters_;
    std::vector<RoutinePtr> passing_; // the queue a pass walks
};

} // namespace engine
