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
    return std::clamp(static_cast<int>(cores), 1, kMaxThreads);
}

DrawingBands::DrawingBands(int threads) : threads_(threads > 0 ? std::min(threads, kMaxThreads) : defaultThreads()) {}

DrawingBands::~DrawingBands() {
    {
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
    {
        const std::lock_guard lock(mutex_);
        draw_ = &draw;
        bands_ = bands;
        next_ = 0;
        busy_ = static_cast<int>(workers_.size());
        ++round_;
    }
    wake_.notify_all();
    takeBands();
    // Every thread has left the round before `draw` goes out of scope.
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    draw_ = nullptr;
}

void DrawingBands::takeBands() {
    for (;;) {
        int band = 0;
        const std::function<void(int)>* draw = nullptr;
        {
            const std::lock_guard lock(mutex_);
            if (next_ >= bands_) return;
            band = next_++;
            draw = draw_;
        }
        (*draw)(band);
    }
}

void DrawingBands::work() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
        }
        takeBands();
        {
            const std::lock_guard lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }
}

} // namespace engine
