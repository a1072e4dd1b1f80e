#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

// The trace of a run: one JSON object a line, each beginning with "t" (unscaled
// seconds), "frame" and "kind", followed by the event's own fields in key order.
// Every line is flushed as it is written, so a run that is killed keeps its trace.
// Safe to write from any thread; lines never interleave.
class Trace {
public:
    // Supplies (unscaled seconds, frame number) for each line. Called under the
    // trace's lock from whichever thread writes, so it must be safe to call from any
    // thread and must not log.
    using Clock = std::function<std::pair<double, std::uint64_t>()>;

    // Creates or truncates the file. Returns null and sets error when it cannot.
    static std::unique_ptr<Trace> open(const std::filesystem::path& path, std::string& error);

    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Without a clock every line reads t 0, frame 0.
    void setClock(Clock now);

    // fields is normally an object; anything else is written under "value". Fields
    // named t, frame or kind are left out, the trace's own values stand. Text that
    // is not valid UTF-8 is written with replacement characters rather than failing.
    void write(std::string_view kind, nlohmann::json fields = {});

    // Mirrors every engine::Log line as {"kind":"log","level":...,"text":...} until
    // detachFromLog or destruction. Calling it twice attaches once.
    void attachToLog();
    void detachFromLog();

    const std::filesystem::path& path() const { return path_; }
    // False once a write to the file has failed (disk full, ...).
    bool good() const;
    // What went wrong with the file, naming it; empty while good().
    std::string error() const;
    // Detaches from the log and closes the file, which reports a failure to write out
    // the last lines through good(). Lines written afterwards are dropped.
    void close();

private:
    Trace(std::filesystem::path path, std::FILE* file);

    std::filesystem::path path_;
    mutable std::mutex mutex_; // the file, the clock and failed_
    std::mutex sinkMutex_;     // logSink_
    std::FILE* file_;
    Clock clock_;
    bool failed_ = false;
    std::string error_;
    int logSink_ = 0;
};

} // namespace engine
