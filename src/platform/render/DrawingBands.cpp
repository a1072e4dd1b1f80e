/*
 * Splits a picture's bands between worker threads and the calling thread through one shared
 * counter, next_. run() publishes the job under mutex_, wakes the workers, takes bands itself,
 * then waits until finished_ reaches bands_. That state describes a single job, so calls to run()
 * must not overlap.
 */
#include "platform/render/DrawingBands.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace engine {

int DrawingBands::defaultThreads() {
    if (const char* forced = std::getenv("SUNNYSIDE_DRAW_THREADS"); forced && *forced) {
        int n = 0;
        const char* end = forced + std::strlen(forced);
        const auto [at, error] = std::from_chars(forced, end, n);
        if (error == std::errc() && at == end && n >= 1) return std::min(n, kMaxThreads);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
    return std::clamp(static_cast<int>(cores), 1, kMaxThreads);
}

DrawingBands::DrawingBands(int threads) : threads_(threads > 0 ? std::min(threads, kMaxThreads) : defaultThreads()) {}

DrawingBands::~DrawingBands() {
    {
        // Set under the lock, or a worker that has just tested its wait condition could miss the
        // notification and join() would hang.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void DrawingBands::run(int bands, const std::function<void(int band)>& draw) {
    if (threads_ <= 1 || bands <= 1) {
        for (int b = 0; b < bands; ++b) draw(b);
        return;
    }
    while (static_cast<int>(workers_.size()) < threads_ - 1) workers_.emplace_back([this] { work(); });
    std::unique_lock lock(mutex_);
    draw_ = &draw;
    bands_ = bands;
    next_ = 0;
    finished_ = 0;
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    takeBands(lock);
    done_.wait(lock, [this] { return finished_ == bands_; });
    // No band left to take: `draw` is not used after this returns.
    draw_ = nullptr;
    bands_ = 0;
    next_ = 0;
}

void DrawingBands::takeBands(std::unique_lock<std::mutex>& lock) {
    while (next_ < bands_) {
        // Claimed under the lock, so no two threads draw the same band; the drawing itself runs
        // unlocked.
        const int band = next_++;
        const std::function<void(int)>* draw = draw_;
        lock.unlock();
        (*draw)(band);
        lock.lock();
        if (++finished_ == bands_) done_.notify_one();
    }
}

void DrawingBands::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || next_ < bands_; });
        if (stopping_) return;
        takeBands(lock);
    }
}

} // namespace engine
