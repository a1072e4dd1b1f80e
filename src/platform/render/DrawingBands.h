#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A few threads that share out the horizontal bands of one picture: run() hands
// the bands to the threads and to the caller, and returns when every band is
// drawn. The threads start at the first run that needs them and then sleep
// between runs; they stop when this is destroyed. One thread (a one-core
// machine, or SUNNYSIDE_DRAW_THREADS=1) draws every band on the calling thread.
class DrawingBands {
public:
    // `threads` 0: as many as the machine's cores, at most kMaxThreads, or the
    // number in SUNNYSIDE_DRAW_THREADS (1 to kMaxThreads) when that is set.
    explicit DrawingBands(int threads = 0);
    ~DrawingBands();
    DrawingBands(const DrawingBands&) = delete;
    DrawingBands& operator=(const DrawingBands&) = delete;

    // The threads drawing, the calling one included.
    int threads() const { return threads_; }
    // Threads started so far (none before the first run with more than one band).
    int startedThreads() const { return static_cast<int>(workers_.size()); }
    // Calls `draw(band)` once for each band in [0, bands), on the threads and the
    // caller; returns when all are done.
    void run(int bands, const std::function<void(int band)>& draw);

    // The threads the machine and the environment ask for.
    static int defaultThreads();
    static constexpr int kMaxThreads = 4;

private:
    void work();
    // Draws bands nobody has taken until none is left (the lock held between).
    void takeBands(std::unique_lock<std::mutex>& lock);

    int threads_ = 1;
    std::vector<std::thread> workers_;
    // The run's state, all under mutex_: a thread that wakes late finds no band
    // left and sleeps again, so the caller waits for the bands, not for the threads.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool stopping_ = false;
    const std::function<void(int)>* draw_ = nullptr;
    int bands_ = 0;
    int next_ = 0;     // the next band nobody has taken
    int finished_ = 0; // bands drawn
};

} // namespace engine
