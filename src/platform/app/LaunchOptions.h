#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Everything the command line can say about a run. main.cpp parses it once and hands
// the pieces to the driver, the resource store, the settings and the services.
struct LaunchOptions {
    // A wall-clock moment as given by --now, checked to be a real date and time.
    struct LocalTime {
        int year = 0;
        int month = 0;  // 1..12
        int day = 0;    // 1..days in that month
        int hour = 0;   // 0..23
        int minute = 0; // 0..59
        bool operator==(const LocalTime&) const = default;
    };

    struct ParseResult;

    bool headless = false;

    // Frame step of the virtual clock. When frameDtGiven is false the driver should
    // use its exact 1/30 s tick count rather than this rounded double.
    double frameDt = 1.0 / 30.0;
    bool frameDtGiven = false;

    // Stop conditions; at most one of the two is set.
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;

    std::string dataDir;
    std::string assetsDir;
    std::string inputFile;
    std::string traceFile;

    // --screenshot FILE --at S: both set or both empty.
    std::string screenshotFile;
    std::optional<double> screenshotAt;

    // --size WxH: window (or off-screen target) size in pixels; both from 1 to kMaxSide.
    static constexpr int kMaxSide = 8192;
    std::optional<int> width;
    std::optional<int> height;

    std::optional<std::uint64_t> seed;
    // --stage N: start directly on stage N (1 to kStages).
    std::optional<int> stage;
    static constexpr int kStages = 205;
    std::optional<LocalTime> now;

    std::string ads; // advert stand-in mode, checked by the advert service
    std::string cpUrl;

    bool fullscreen = false;
    bool windowed = false;
    bool mute = false;
    bool offline = false;
    bool dueNotifications = false;
    // Brings the debug log back to the terminal of a windowed run.
    bool verbose = false;

    // --dump-template PATH: print that template as loaded and exit.
    std::string dumpTemplate;

    // Parses the arguments after the program name (argv[0] is skipped). Both
    // "--flag value" and "--flag=value" are accepted; a later repeat of a flag
    // overrides an earlier one. --help anywhere on the line asks for the help text,
    // --version for the version (--help wins when both are given).
    static ParseResult parse(int argc, const char* const* argv);
    static ParseResult parse(const std::vector<std::string>& args);

    // Usage line, one line for every flag, and where the game keeps its files.
    static std::string helpText();
};

struct LaunchOptions::ParseResult {
    enum class Status { Ok, Error, Help, Version };

    Status status = Status::Ok;
    LaunchOptions options; // meaningful when status is Ok
    std::string error;     // one line naming the flag and the fault, when status is Error

    bool ok() const { return status == Status::Ok; }
    bool helpRequested() const { return status == Status::Help; }
    bool versionRequested() const { return status == Status::Version; }
};

} // namespace engine
