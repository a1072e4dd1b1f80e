#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The platform log. Every line goes to the sinks that are attached: stderr in
// windowed runs, the trace when one is asked for, and whatever a test listens with.
// Safe from any thread: one line at a time goes to the sinks, under the log's lock,
// on the thread that wrote it (a sink may itself log or change the sinks).
class Log {
public:
    enum class Level { Info, Warning, Error };
    using Sink = std::function<void(Level, const std::string&)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(Level level, std::string_view text);
    // A warning the player can act on (no sound device, a damaged settings file,
    // a gamepad that cannot be used, a missing desktop helper). To the sinks it is
    // a warning like any other; on the terminal of a windowed run it is one of the
    // few lines shown.
    static void playerWarning(std::string_view text);

    // Returns an id for removeSink. Sinks are called in the order they were added.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Lines at or above this level are also written to stderr (Warning by default,
    // Info in windowed runs). Pass an out-of-range value via setStderrEnabled(false) to mute.
    static void setStderrLevel(Level level);
    static void setStderrEnabled(bool enabled);
    // A windowed run's terminal: errors and player warnings only (other warnings go
    // to the log file with everything else).
    static void setStderrPlayerOnly(bool playerOnly);

    static const char* levelName(Level level);

private:
    static void writeLine(Level level, std::string_view text, bool forPlayer);
};

// Collects log lines for the life of the object; handy in tests. The lines are
// read without the log's lock: read them while no other thread logs.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        Log::Level level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<Line> lines_;
};

} // namespace engine
