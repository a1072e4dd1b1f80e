/*
 * Sends each log line to stderr, if its filters let it through, and then to the attached sinks.
 * Everything meets in writeLine, which holds one lock over both steps so that lines from different
 * threads do not mix. LogCapture is an ordinary sink that lives as long as its object.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct LogState {
    // Recursive because a sink runs with the lock held and may log or change sinks on the same
    // thread; a plain mutex would deadlock there.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
    bool stderrPlayerOnly = false;
    Log::Level stderrLevel = Log::Level::Warning;
};

// Built on first use, so logging already works while other static objects are being constructed.
LogState& state() {
    static LogState s;
    return s;
}

} // namespace

const char* Log::levelName(Level level) {
    switch (level) {
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "info";
}

void Log::info(std::string_view text) { write(Level::Info, text); }
void Log::warning(std::string_view text) { write(Level::Warning, text); }
void Log::error(std::string_view text) { write(Level::Error, text); }

void Log::write(Level level, std::string_view text) { writeLine(level, text, false); }

void Log::playerWarning(std::string_view text) { writeLine(Level::Warning, text, true); }

void Log::writeLine(Level level, std::string_view text, bool forPlayer) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::string line(text);
    const bool shown = !s.stderrPlayerOnly || level == Level::Error || forPlayer;
    // Both filters must pass: with the level at Error, even a player warning stays off stderr.
    if (s.stderrEnabled && shown && static_cast<int>(level) >= static_cast<int>(s.stderrLevel)) {
        std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    }
    // Copy so that a sink may add or remove sinks while it runs.
    auto sinks = s.sinks;
    // A sink removed by an earlier one during this loop still receives this line.
    for (auto& [id, sink] : sinks) {
        sink(level, line);
    }
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused, so a stale id cannot remove a newer sink.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::setStderrLevel(Level level) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = level;
}

void Log::setStderrPlayerOnly(bool playerOnly) {
    std::lock_guard lock(state().mutex);
    state().stderrPlayerOnly = playerOnly;
}

void Log::setStderrEnabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().stderrEnabled = enabled;
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the object must stay in place until its destructor detaches it.
    id_ = Log::addSink([this](Log::Level level, const std::string& text) { lines_.push_back({level, text}); });
}

LogCapture::~LogCapture() { Log::removeSink(id_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& line : lines_) {
        // Compares whole lines: "disk" does not count "disk full".
        if (line.text == text) ++n;
    }
    return n;
}

} // namespace engine
