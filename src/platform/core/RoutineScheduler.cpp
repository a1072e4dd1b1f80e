#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace engine {

namespace {

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto* list : {&stepWaiters_, &timedWaiters_}) {
        for (auto& s : *list) destroyFrame(*s);
        list->clear();
    }
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    return RoutineHandle(startState(owner, h));
}

std::shared_ptr<RoutineState> RoutineScheduler::startState(Component& owner, Routine::Handle handle) {
    auto state = std::make_shared<RoutineState>();
    state->handle = handle;
    state->owner = &owner;
    state->scheduler = this;
    handle.promise().state = state.get();
    if (!owner.object().activeInHierarchy() || owner.isDestroyed()) {
        Log::error("A routine cannot start on '" + owner.object().name() + "': the object is inactive");
        state->stopped = true;
        finish(state);
        return state;
    }
    owner.routines_.push_back(state);
    resume(state);
    return state;
}

void RoutineScheduler::resume(const std::shared_ptr<RoutineState>& state) {
    if (state->finished || !state->handle) return;
    state->running = true;
    state->handle.resume();
    state->running = false;
    if (state->handle.done()) {
        if (state->handle.promise().error) {
            Log::error("A routine on '" + (state->owner ? state->owner->object().name() : std::string("?")) +
                       "' failed: " + describe(state->handle.promise().error));
        }
        finish(state);
    } else if (state->stopped) {
        finish(state);
    }
}

void RoutineScheduler::destroyFrame(RoutineState& state) {
    if (state.handle && !state.running) {
        state.handle.destroy();
        state.handle = {};
    }
}

void RoutineScheduler::finish(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) return;
    state->finished = true;
    if (state->owner) {
        auto& list = state->owner->routines_;
        auto it = std::find(list.begin(), list.end(), state);
        if (it != list.end()) list.erase(it);
    }
    destroyFrame(*state);
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    for (auto& w : waiters) {
        if (!w->finished && !w->stopped) resume(w);
    }
}

void RoutineScheduler::stopMarked(std::vector<std::shared_ptr<RoutineState>>& states) {
    for (auto& s : states) s->stopped = true;
    for (auto& s : states) {
        if (!s->running) finish(s);
    }
}

void RoutineScheduler::stopAll(Component& owner) {
    if (owner.routines_.empty()) return;
    auto list = std::move(owner.routines_);
    owner.routines_.clear();
    stopMarked(list);
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
    auto state = handle.state().lock();
    if (!state || state->finished) return;
    std::vector<std::shared_ptr<RoutineState>> one{state};
    stopMarked(one);
}

void RoutineScheduler::enqueueWait(RoutineState& state, WaitAwaiter::Kind kind, Ticks duration) {
    state.waitKind = kind;
    switch (kind) {
        case WaitAwaiter::Kind::PhysicsStep:
            state.waitSince = time_.physicsStepCount();
            stepWaiters_.push_back(state.shared_from_this());
            return;
        case WaitAwaiter::Kind::Frame: state.waitUntil = 0; break;
        case WaitAwaiter::Kind::GameTime: state.waitUntil = time_.gameTicks() + duration; break;
        case WaitAwaiter::Kind::RealTime: state.waitUntil = time_.realTicks() + duration; break;
    }
    state.waitSince = time_.frameCount();
    timedWaiters_.push_back(state.shared_from_this());
}

void RoutineScheduler::resumePhysicsStepWaiters() {
    const std::uint64_t step = time_.physicsStepCount();
    std::vector<std::shared_ptr<RoutineState>> current;
    current.swap(stepWaiters_);
    scratch_.clear();
    for (auto& s : current) {
        if (s->finished) continue;
        if (s->waitSince < step) {
            resume(s);
        } else {
            scratch_.push_back(std::move(s));
        }
    }
    // Waits that began during this pass come after the ones still pending.
    scratch_.insert(scratch_.end(), std::make_move_iterator(stepWaiters_.begin()),
                    std::make_move_iterator(stepWaiters_.end()));
    stepWaiters_.swap(scratch_);
    scratch_.clear();
    current.clear();
    // Keep the capacity for the next pass.
    if (scratch_.capacity() < current.capacity()) scratch_.swap(current);
}

void RoutineScheduler::resumeFrameAndTimeWaiters() {
    const std::uint64_t frame = time_.frameCount();
    const Ticks game = time_.gameTicks();
    const Ticks real = time_.realTicks();
    std::vector<std::shared_ptr<RoutineState>> current;
    current.swap(timedWaiters_);
    scratch_.clear();
    for (auto& s : current) {
        if (s->finished) continue;
        bool due = false;
        if (s->waitSince < frame) {
            switch (s->waitKind) {
                case WaitAwaiter::Kind::Frame: due = true; break;
                case WaitAwaiter::Kind::GameTime: due = game >= s->waitUntil; break;
                case WaitAwaiter::Kind::RealTime: due = real >= s->waitUntil; break;
                case WaitAwaiter::Kind::PhysicsStep: due = false; break;
            }
        }
        if (due) {
            resume(s);
        } else {
            scratch_.push_back(std::move(s));
        }
    }
    scratch_.insert(scratch_.end(), std::make_move_iterator(timedWaiters_.begin()),
                    std::make_move_iterator(timedWaiters_.end()));
    timedWaiters_.swap(scratch_);
    scratch_.clear();
}

bool Routine::Awaiter::await_suspend(Handle waiter) {
    RoutineState* ws = waiter.promise().state;
    auto childState = ws->scheduler->startState(*ws->owner, std::exchange(child, {}));
    if (childState->finished) return false;
    childState->waiters.push_back(ws->shared_from_this());
    return true;
}

bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->finished;
}

bool RoutineHandle::Awaiter::await_ready() const noexcept { return !target || target->finished; }

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle waiter) {
    target->waiters.push_back(waiter.promise().state->shared_from_this());
    return true;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->scheduler->enqueueWait(*s, kind, duration);
}

} // namespace engine
