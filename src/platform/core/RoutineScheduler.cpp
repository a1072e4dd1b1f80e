/*
 * Runs coroutines step by step and keeps track of what each waits for. A new routine joins its
 * owner's list and takes its first step through resume. An awaiter reached during a step only
 * notes the wait in the RoutineState; when the step returns, resume puts the state in the step
 * queue or the timed queue, or leaves it parked with the routine it waits on. The two frame-phase
 * calls walk a queue with pass and resume what is due. Ending or stopping a routine leads to
 * finish, which destroys the frame and resumes the waiters.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace engine {

namespace {

using Queue = RoutineState::Queue;

// Rethrows to get at the message, so error must not be null. Anything not derived from
// std::exception reads "unknown error".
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

// Dropping the last RoutinePtr frees the state but not the coroutine frame, so frames are
// destroyed by hand. Setting finished makes handles that outlive the scheduler read as not
// running.
RoutineScheduler::~RoutineScheduler() {
    for (auto* list : {&stepWaiters_, &timedWaiters_}) {
        for (auto& s : *list) {
            s->finished = true;
            destroyFrame(*s);
        }
        list->clear();
    }
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    return RoutineHandle(startState(owner, h));
}

RoutinePtr RoutineScheduler::startState(Component& owner, Routine::Handle handle) {
    RoutinePtr state(new RoutineState);
    state->handle = handle;
    state->owner = &owner;
    state->scheduler = this;
    // Awaiters find the scheduler and the owner through this pointer, so it must be set before the
    // first step.
    handle.promise().state = state.get();
    if (!owner.object().activeInHierarchy() || owner.isDestroyed()) {
        Log::error("A routine cannot start on '" + owner.object().name() + "': the object is inactive");
        state->stopped = true;
        // The state is not in the owner's list yet and its slot is still 0; dropFromOwner compares
        // pointers, so it leaves another routine's slot 0 alone. A routine that awaits this one
        // sees it finished and goes on at once.
        finish(state);
        return state;
    }
    state->ownerSlot = static_cast<std::uint32_t>(owner.routines_.size());
    // Listed before the first step, so a stopAll made during that step reaches this routine too.
    owner.routines_.push_back(state);
    resume(state);
    return state;
}

// Takes the pointer by value to keep the state alive through the step, in which the owner's list
// and handles may let go of it.
void RoutineScheduler::resume(RoutinePtr state) {
    if (state->finished || !state->handle) return;
    state->running = true;
    state->queueAfterStep = Queue::None;
    state->handle.resume();
    state->running = false;
    if (state->handle.done()) {
        if (state->handle.promise().error) {
            Log::error("A routine on '" + (state->owner ? state->owner->object().name() : std::string("?")) +
                       "' failed: " + describe(state->handle.promise().error));
        }
        // A stop during the step could only mark the routine, as its frame was in use; the branch
        // below ends it now.
        finish(state);
    } else if (state->stopped) {
        finish(state);
    } else if (state->queueAfterStep != Queue::None) {
        // Nothing runs between a routine's wait and the end of its step, so
        // queueing it here keeps the order in which the waits began.
        auto& queue = state->queueAfterStep == Queue::Steps ? stepWaiters_ : timedWaiters_;
        state->queueAfterStep = Queue::None;
        queue.push_back(std::move(state));
    }
}

// Destroying a coroutine that is not suspended is undefined, so a running one is left for resume
// to finish after its step. Clearing the handle makes a second call do nothing.
void RoutineScheduler::destroyFrame(RoutineState& state) {
    if (state.handle && !state.running) {
        state.handle.destroy();
        state.handle = {};
    }
}

void RoutineScheduler::dropFromOwner(Component& owner, const RoutineState& state) {
    auto& list = owner.routines_;
    // Not there when the list was taken to stop them all.
    if (state.ownerSlot >= list.size() || list[state.ownerSlot].get() != &state) return;
    // The place is emptied, not erased, so the other routines' ownerSlot values stay right. With
    // [A, B, C], B ending gives [A, -, C]; C ending then trims the tail to [A] and brings the
    // count back to 0.
    list[state.ownerSlot].reset();
    ++owner.endedRoutines_;
    while (!list.empty() && !list.back()) {
        list.pop_back();
        --owner.endedRoutines_;
    }
    // Closed up once most places are empty: the list stays within twice the routines running.
    if (owner.endedRoutines_ > 8 && owner.endedRoutines_ * 2 > list.size()) {
        // For example, 17 places with 9 empty close up to 8 (9 > 8 and 18 > 17), and the survivors
        // get new slots.
        std::erase_if(list, [](const RoutinePtr& s) { return !s; });
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->ownerSlot = static_cast<std::uint32_t>(i);
        owner.endedRoutines_ = 0;
    }
}

// Sets finished first, so a nested call returns at once. Waiters go on in the order they began to
// wait, and they do so after a stop or an error as well as after a normal end.
void RoutineScheduler::finish(const RoutinePtr& state) {
    if (state->finished) return;
    state->finished = true;
    if (state->owner) dropFromOwner(*state->owner, *state);
    destroyFrame(*state);
    if (!state->firstWaiter) return;
    RoutinePtr first = std::move(state->firstWaiter);
    const std::unique_ptr<std::vector<RoutinePtr>> more = std::move(state->moreWaiters);
    if (!first->finished && !first->stopped) resume(std::move(first));
    if (!more) return;
    for (auto& w : *more) {
        if (!w->finished && !w->stopped) resume(std::move(w));
    }
}

// Marks all before finishing one, because finish resumes waiters: if A waits on B and both are
// being stopped, ending B must not give A another step.
void RoutineScheduler::stopMarked(std::vector<RoutinePtr>& states) {
    for (auto& s : states) {
        if (s) s->stopped = true;
    }
    for (auto& s : states) {
        if (s && !s->running) finish(s);
    }
}

void RoutineScheduler::stopAll(Component& owner) {
    if (owner.routines_.empty()) return;
    // Taken off the owner first, since finishing a routine can wake one that changes the owner's
    // list during the walk.
    auto list = std::move(owner.routines_);
    owner.routines_.clear();
    owner.endedRoutines_ = 0;
    stopMarked(list);
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
    const RoutinePtr& state = handle.state();
    if (!state || state->finished) return;
    // Holds its own reference, as the handle passed in may go away while the routine ends. A
    // queued routine stays in its queue, marked finished, until the next pass drops it.
    std::vector<RoutinePtr> one{state};
    stopMarked(one);
}

// Only records the wait; resume does the queueing after the step. A game-time wait of 500 ticks
// begun at tick 1000 is due at 1500. The field waitSince holds a physics step count for step waits
// and a frame number for the others.
void RoutineScheduler::enqueueWait(RoutineState& state, WaitAwaiter::Kind kind, Ticks duration) {
    state.waitKind = kind;
    switch (kind) {
        case WaitAwaiter::Kind::PhysicsStep:
            state.waitSince = time_.physicsStepCount();
            state.queueAfterStep = Queue::Steps;
            return;
        case WaitAwaiter::Kind::Frame: state.waitUntil = 0; break;
        case WaitAwaiter::Kind::GameTime: state.waitUntil = time_.gameTicks() + duration; break;
        case WaitAwaiter::Kind::RealTime: state.waitUntil = time_.realTicks() + duration; break;
    }
    state.waitSince = time_.frameCount();
    state.queueAfterStep = Queue::Timed;
}

// One pass over a queue: every routine `isDue` says is due goes on (and, when it
// waits again, joins the queue anew); the others keep their order ahead of the
// waits that began during the pass. Both lists keep their capacity from pass
// to pass.
template <typename IsDue>
void RoutineScheduler::pass(std::vector<RoutinePtr>& queue, const IsDue& isDue) {
    // The swap leaves queue empty, so waits that begin during the pass gather there and are not
    // walked until the next one.
    passing_.swap(queue);
    std::size_t kept = 0;
    const std::size_t count = passing_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutinePtr& s = passing_[i];
        if (s->finished) {
            s.reset();
        } else if (isDue(*s)) {
            resume(std::move(s));
        } else if (kept++ != i) {
            // Moves a kept routine down over places already handled. If A is due and B and C are
            // not, B goes to place 0 and C to place 1; with A waiting again, the queue ends as [B,
            // C, A].
            passing_[kept - 1] = std::move(s);
        }
    }
    passing_.resize(kept);
    if (kept > 0) {
        passing_.insert(passing_.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
        queue.swap(passing_);
    }
    passing_.clear();
}

void RoutineScheduler::resumePhysicsStepWaiters() {
    const std::uint64_t step = time_.physicsStepCount();
    pass(stepWaiters_, [step](const RoutineState& s) { return s.waitSince < step; });
}

void RoutineScheduler::resumeFrameAndTimeWaiters() {
    const std::uint64_t frame = time_.frameCount();
    const Ticks game = time_.gameTicks();
    const Ticks real = time_.realTicks();
    pass(timedWaiters_, [frame, game, real](const RoutineState& s) {
        // Holds even for a wait of zero: begun in frame 12, it resumes in frame 13 at the
        // earliest.
        if (s.waitSince >= frame) return false;
        switch (s.waitKind) {
            case WaitAwaiter::Kind::Frame: return true;
            case WaitAwaiter::Kind::GameTime: return game >= s.waitUntil;
            case WaitAwaiter::Kind::RealTime: return real >= s.waitUntil;
            case WaitAwaiter::Kind::PhysicsStep: return false;
        }
        return false;
    });
}

void RoutineScheduler::addWaiter(RoutineState& target, RoutineState& waiter) {
    if (!target.firstWaiter) {
        target.firstWaiter = RoutinePtr(&waiter);
        return;
    }
    if (!target.moreWaiters) target.moreWaiters = std::make_unique<std::vector<RoutinePtr>>();
    target.moreWaiters->push_back(RoutinePtr(&waiter));
}

bool Routine::Awaiter::await_suspend(Handle waiter) {
    RoutineState* ws = waiter.promise().state;
    auto childState = ws->scheduler->startState(*ws->owner, std::exchange(child, {}));
    // Covers a child that ended in its first step or could not start: false lets the waiter go on
    // without suspending. Adding the waiter before the start would have finish resume it from
    // inside this call.
    if (childState->finished) return false;
    ws->scheduler->addWaiter(*childState, *ws);
    return true;
}

// The count lives in the state, so a new pointer can be made from a raw one at any time while
// another holds it.
RoutinePtr::RoutinePtr(RoutineState* state) : state_(state) {
    if (state_) ++state_->refs;
}

void RoutinePtr::release() {
    if (--state_->refs == 0) delete state_;
}

bool RoutineHandle::running() const { return state_ && !state_->finished; }

bool RoutineHandle::Awaiter::await_ready() const noexcept { return !target || target->finished; }

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle waiter) {
    RoutineState* ws = waiter.promise().state;
    // The waiter joins no queue; the target's list holds it until finish resumes it.
    ws->scheduler->addWaiter(*target, *ws);
    return true;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->scheduler->enqueueWait(*s, kind, duration);
}

} // namespace engine
