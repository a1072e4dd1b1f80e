/*
 * Keeps timed calls in one list and hands the due ones either to the calling thread or to a worker
 * thread. Two locks split the state: mutex_ covers the timed list, workMutex_ the worker's queue,
 * counters and thread handle. Neither is held while a call runs, so a running call can post again
 * without deadlock. stopped_ ends posting and releasing, while quit_ ends the worker and frees a
 * waiter.
 */
#include "platform/sdk/CallbackQueue.h"

#include <algorithm>

#include "platform/core/Guarded.h"

namespace engine {

CallbackQueue::CallbackQueue(std::string what) : what_(std::move(what)) {}

CallbackQueue::~CallbackQueue() { stop(); }

void CallbackQueue::post(Ticks delay, Thread thread, std::function<void()> call) {
    if (stopped_.load() || !call) return;
    std::lock_guard lock(mutex_);
    // A negative delay counts as 0. With now() at 1000, a delay of 50 gives due 1050 and a delay
    // of -5 gives 1000; nextOrder_ separates calls with equal due times.
    calls_.push_back({now() + std::max<Ticks>(delay, 0), nextOrder_++, thread, std::move(call)});
}

std::size_t CallbackQueue::pending() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

void CallbackQueue::release(Ticks now, bool waitForWorker) {
    now_.store(now, std::memory_order_release);
    std::vector<Call> due;
    {
        std::lock_guard lock(mutex_);
        // On most frames nothing is due: no partition, and no buffer made for one.
        if (std::none_of(calls_.begin(), calls_.end(), [now](const Call& c) { return c.due <= now; })) return;
        // Calls still waiting move to the front and due ones to the tail, which is then cut off.
        auto split = std::stable_partition(calls_.begin(), calls_.end(), [now](const Call& c) { return c.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(calls_.end()));
        calls_.erase(split, calls_.end());
    }
    std::sort(due.begin(), due.end(),
              [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (Call& c : due) {
        if (stopped_.load()) return;
        if (c.thread == Thread::Main) {
            runGuarded(what_, c.fn);
        } else {
            const std::uint64_t ticket = handToWorker(std::move(c.fn));
            if (waitForWorker) waitForTicket(ticket);
        }
    }
}

std::uint64_t CallbackQueue::handToWorker(std::function<void()> fn) {
    std::lock_guard lock(workMutex_);
    if (quit_) return 0;
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    work_.push_back(std::move(fn));
    workReady_.notify_one();
    // Tickets count up from 1 in queue order and one worker runs them in that order, so finished_
    // >= ticket means this call has ended. Ticket 0, given after quit_, never waits.
    return ++handed_;
}

void CallbackQueue::waitForTicket(std::uint64_t ticket) {
    std::unique_lock lock(workMutex_);
    workDone_.wait(lock, [&] { return quit_ || finished_ >= ticket; });
}

void CallbackQueue::workerLoop() {
    std::unique_lock lock(workMutex_);
    for (;;) {
        workReady_.wait(lock, [&] { return quit_ || !work_.empty(); });
        if (quit_) return;
        auto fn = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        runGuarded(what_, fn);
        fn = nullptr; // whatever the call captured goes here, on the worker
        lock.lock();
        ++finished_;
        workDone_.notify_all();
    }
}

void CallbackQueue::stop() {
    stopped_.store(true);
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    std::thread worker;
    {
        std::lock_guard lock(workMutex_);
        quit_ = true;
        work_.clear();
        workReady_.notify_all();
        workDone_.notify_all();
        worker = std::move(worker_);
    }
    // Joined after workMutex_ is released, since the worker must take that lock again before it
    // can see quit_.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
    else if (worker.joinable())
        worker.detach();
}

} // namespace engine
