#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Time.h"

namespace engine {

// Timed calls of an outside service, released at the start of a frame.
//
// A service posts a call with a delay on the run's unscaled clock and says which
// thread it belongs on: the main thread (the way a platform delivers sign-in
// answers) or the service's own worker thread (the way an advert network delivers
// its events). The owner calls release() from its beginFrame() hook with the
// frame's unscaled time; calls that have fallen due run in the order (due time,
// posting order). Main-thread calls run right there. Worker calls are handed to
// the worker thread; with waitForWorker (headless runs) each one has finished
// before the next call is released, so the order is fixed and the trace repeats,
// while the game still sees the call arrive on another thread. In windowed runs
// the worker calls run alongside the frame, as a real network's would.
//
// post() may be called from any thread, also from inside a call that is running.
// A call posted while release() runs is released in a later frame at the earliest.
class CallbackQueue {
public:
    enum class Thread { Main, Worker };

    explicit CallbackQueue(std::string what);
    ~CallbackQueue();
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    // The unscaled time of the frame released last (0 before the first frame).
    Ticks now() const { return now_.load(std::memory_order_acquire); }

    // Runs `call` no earlier than `delay` ticks after now().
    void post(Ticks delay, Thread thread, std::function<void()> call);

    // Main thread only. Sets now() to `now` and runs the calls that are due.
    void release(Ticks now, bool waitForWorker);

    // Drops every pending call, waits for a worker call that is running and ends the
    // worker thread. Later posts are ignored. Called by the destructor too.
    void stop();

    std::size_t pending() const;
    bool stopped() const { return stopped_.load(); }

private:
    struct Call {
        Ticks due = 0;
        std::uint64_t order = 0;
        Thread thread = Thread::Main;
        std::function<void()> fn;
    };

    void workerLoop();
    std::uint64_t handToWorker(std::function<void()> fn);
    void waitForTicket(std::uint64_t ticket);

    std::string what_;
    std::atomic<Ticks> now_{0};
    std::atomic<bool> stopped_{false};

    mutable std::mutex mutex_; // calls_, nextOrder_
    std::vector<Call> calls_;
    std::uint64_t nextOrder_ = 0;

    std::mutex workMutex_; // work_, handed_, finished_, quit_, worker_
    std::condition_variable workReady_;
    std::condition_variable workDone_;
    std::deque<std::function<void()>> work_;
    std::uint64_t handed_ = 0;
    std::uint64_t finished_ = 0;
    bool quit_ = false;
    std::thread worker_;
};

} // namespace engine
