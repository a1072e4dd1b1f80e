#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/core/Time.h"

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

// A routine is a C++20 coroutine driven by the frame loop and owned by the
// component that started it. Making one does nothing; starting it (through
// Component::startRoutine, or by co_await from another routine) runs its first
// step at once, up to its first wait.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Waiting on a routine that has not been started starts it, owned by the
    // waiter's owner; the waiter resumes when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle waiter);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{release()}; }

private:
    Handle handle_;
};

// A counted reference to the book-keeping of a started routine, which lives as
// long as one is held (the scheduler's queues, its owner's list, handles, routines
// waiting on it). Main thread only, like the routines themselves.
class RoutinePtr {
public:
    RoutinePtr() = default;
    explicit RoutinePtr(RoutineState* state);
    RoutinePtr(const RoutinePtr& other) : RoutinePtr(other.state_) {}
    RoutinePtr(RoutinePtr&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    RoutinePtr& operator=(RoutinePtr other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~RoutinePtr() {
        if (state_) release();
    }
    RoutineState* get() const { return state_; }
    RoutineState* operator->() const { return state_; }
    RoutineState& operator*() const { return *state_; }
    explicit operator bool() const { return state_ != nullptr; }
    void reset() { RoutinePtr().swap(*this); }
    void swap(RoutinePtr& other) noexcept { std::swap(state_, other.state_); }

private:
    void release();
    RoutineState* state_ = nullptr;
};

// A started routine. Reads as not running once it has ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(RoutinePtr state) : state_(std::move(state)) {}
    bool running() const;
    explicit operator bool() const { return running(); }
    const RoutinePtr& state() const { return state_; }

    struct Awaiter {
        RoutinePtr target;
        bool await_ready() const noexcept;
        bool await_suspend(Routine::Handle waiter);
        void await_resume() const noexcept {}
    };
    // Waits until this routine ends (at once if it already has).
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    RoutinePtr state_;
};

// Waits. Each is used as `co_await engine::nextFrame();` inside a routine.
struct WaitAwaiter {
    enum class Kind : std::uint8_t { Frame, PhysicsStep, GameTime, RealTime } kind;
    Ticks duration = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame (never in the frame in which the wait began).
inline WaitAwaiter nextFrame() { return {WaitAwaiter::Kind::Frame, 0}; }
// Resumes after the next physics step that begins after the wait began.
inline WaitAwaiter nextPhysicsStep() { return {WaitAwaiter::Kind::PhysicsStep, 0}; }
// Resumes once this much game time has passed (stands still at time scale 0).
inline WaitAwaiter waitSeconds(double seconds) { return {WaitAwaiter::Kind::GameTime, secondsToTicks(seconds)}; }
// Resumes once this much real time has passed, whatever the time scale.
inline WaitAwaiter waitRealSeconds(double seconds) { return {WaitAwaiter::Kind::RealTime, secondsToTicks(seconds)}; }

} // namespace engine
