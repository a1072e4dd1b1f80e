/*
 * Turns the command line into a LaunchOptions by way of one table, which pairs each flag with its
 * help text and a function that checks and stores its value. parse() walks the arguments, looks
 * each flag up, works out its value and lets the entry's function write into a shared ParseState.
 * Such a function hands back an empty string or the reason it refused. The first fault is the one
 * reported, and the checks between flags run only when the walk found none. helpText() prints from
 * the same table, so a new entry is parsed and documented together.
 */
#include "platform/app/LaunchOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/core/Time.h"

namespace engine {

namespace {

// What the walk over the arguments gathers. Help and version stand beside the options because they
// end up as the status of the result, not as settings of a run.
struct ParseState {
    LaunchOptions options;
    bool help = false;
    bool version = false;
};

// Applies a flag's value; returns an empty string on success, otherwise the reason
// (without the flag name, which the caller puts in front).
using Apply = std::string (*)(ParseState&, std::string_view value);

// One row of the table. Whether value is null decides how parse() reads the flag: null refuses
// "=something", anything else demands a value. As apply is a plain function pointer, the lambdas
// in the table cannot capture and reach their target through the ParseState.
struct Flag {
    const char* name;
    const char* value; // what the value is called in the help text; nullptr for switches
    const char* help;
    Apply apply;
};

// Finishes a reason with the text that was refused: "expected a positive number of seconds" and
// "abc" give "expected a positive number of seconds, got 'abc'".
std::string got(std::string_view what, std::string_view value) {
    std::string text(what);
    text += ", got '";
    text += value;
    text += "'";
    return text;
}

// Whole-string, locale-free number parsing. Infinities and NaN are refused.
std::optional<double> parseDouble(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Comparing ptr with end refuses trailing text, as in "1.5s", where from_chars stops at the
    // "s" without an error. It also reads "inf" and "nan" successfully, so these need the isfinite
    // test.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value == 0 ? 0.0 : value; // no "-0"
}

// A time the game clock can reach: a number from 0 to kMaxClockSeconds.
std::optional<double> parseClockTime(std::string_view text) {
    auto value = parseDouble(text);
    // NaN would pass both range comparisons, but parseDouble has already refused it.
    if (!value || *value < 0 || *value > kMaxClockSeconds) return std::nullopt;
    return value;
}

// The cast to a whole number keeps std::to_string from printing six decimals in the message.
const std::string kClockRange =
    "a number of seconds from 0 to " + std::to_string(static_cast<long long>(kMaxClockSeconds));

// Reads a whole decimal number in the range of Int. from_chars takes a minus sign only for signed
// types, so "-1" fails as a std::uint64_t but parses as an int, and callers using int check the
// lower bound themselves. A leading space, a plus sign, trailing text or an overflow gives
// nullopt.
template <class Int>
std::optional<Int> parseInteger(std::string_view text) {
    Int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Stores a non-empty text and leaves the target alone otherwise. Empty has to be refused, as with
// "--screenshot=", because crossCheck() takes an empty screenshotFile to mean that the flag was
// not given.
std::string setPath(std::string& target, std::string_view value, const char* what) {
    if (value.empty()) return std::string("expected ") + what + ", got ''";
    target = std::string(value);
    return {};
}

// 2024 and 2000 are leap years; 1900 is not, since it divides by 100 but not by 400.
bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must already be known to lie in 1 to 12, because it indexes the table directly.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Checks the shape first, then each field from the year down, and writes out only when everything
// has passed. The order matters: the digits must be certain before they are converted, and the
// month before its days are looked up.
std::string parseLocalTime(std::string_view text, LaunchOptions::LocalTime& out) {
    // Exactly "YYYY-MM-DD HH:MM".
    static constexpr std::string_view pattern = "dddd-dd-dd dd:dd";
    // Equal lengths are required before the loop, so text[i] stays in range; the loop ends at the
    // first character that does not fit.
    bool shaped = text.size() == pattern.size();
    for (size_t i = 0; shaped && i < pattern.size(); ++i) {
        char c = text[i];
        shaped = pattern[i] == 'd' ? (c >= '0' && c <= '9') : c == pattern[i];
    }
    if (!shaped) return got("expected a date and time as \"YYYY-MM-DD HH:MM\"", text);

    // Dereferencing without a test relies on the shape check: each field is two or four digits,
    // which parse and fit in an int.
    auto field = [&](size_t pos, size_t len) { return *parseInteger<int>(text.substr(pos, len)); };
    LaunchOptions::LocalTime t{field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2)};
    // The shape alone lets "0000" through as a year.
    if (t.year < 1) return got("year must be 0001 or later", text);
    if (t.month < 1 || t.month > 12) return got("month must be 01-12", text);
    // For 2023-02-29 the limit is 28, so day 29 is refused; for 2024-02-29 it is 29 and the day
    // passes.
    if (t.day < 1 || t.day > daysInMonth(t.year, t.month)) {
        return got("day " + std::to_string(t.day) + " does not exist in that month", text);
    }
    // Hour and minute need only an upper bound, since a field made of digits cannot be negative.
    if (t.hour > 23) return got("hour must be 00-23", text);
    if (t.minute > 59) return got("minute must be 00-59", text);
    out = t;
    return {};
}

// Splits at the first "x" and sets width and height together or not at all. "540x960" splits at
// index 3 into 540 and 960, while "540x960x2" fails because "960x2" is not a whole number.
std::string parseSize(std::string_view text, LaunchOptions& options) {
    size_t x = text.find('x');
    std::optional<int> w, h;
    if (x != std::string_view::npos) {
        w = parseInteger<int>(text.substr(0, x));
        h = parseInteger<int>(text.substr(x + 1));
    }
    // The missing-value tests come first so that the dereferences are valid. The sign test is
    // needed because parseInteger<int> accepts "-540".
    if (!w || !h || *w <= 0 || *h <= 0)
        return got("expected WIDTHxHEIGHT in pixels, both positive (e.g. 540x960)", text);
    if (*w > LaunchOptions::kMaxSide || *h > LaunchOptions::kMaxSide)
        return got("width and height can be at most " + std::to_string(LaunchOptions::kMaxSide) + " pixels", text);
    options.width = w;
    options.height = h;
    return {};
}

// The one table of flags: parsing and the help text both come from it.
const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window or audio device, on the virtual clock",
     [](ParseState& s, std::string_view) {
         s.options.headless = true;
         return std::string();
     }},
    {"--frame-dt", "S", "frame step of the virtual clock in seconds (default exactly 1/30)",
     [](ParseState& s, std::string_view v) {
         auto dt = parseDouble(v);
         if (!dt || *dt <= 0) return got("expected a positive number of seconds", v);
         if (*dt > kMaxFrameSeconds) return got("a frame step can be at most 3600 seconds", v);
         s.options.frameDt = *dt;
         s.options.frameDtGiven = true;
         return std::string();
     }},
    {"--seconds", "S", "stop after S seconds of game-loop time",
     [](ParseState& s, std::string_view v) {
         auto seconds = parseClockTime(v);
         if (!seconds) return got("expected " + kClockRange, v);
         s.options.seconds = *seconds;
         return std::string();
     }},
    {"--frames", "N", "stop after N frames",
     [](ParseState& s, std::string_view v) {
         auto frames = parseInteger<std::uint64_t>(v);
         if (!frames) return got("expected a non-negative whole number of frames", v);
         s.options.frames = *frames;
         return std::string();
     }},
    {"--data-dir", "DIR", "folder of the settings database and local service state",
     [](ParseState& s, std::string_view v) { return setPath(s.options.dataDir, v, "a folder"); }},
    {"--assets", "DIR", "resource store root",
     [](ParseState& s, std::string_view v) { return setPath(s.options.assetsDir, v, "a folder"); }},
    {"--input", "FILE",
     "scripted input, one event a line (TIME down X Y, TIME up, ...); in a window it plays "
     "beside the real input, and a scripted press keeps the real pointer off until it lets go",
     [](ParseState& s, std::string_view v) { return setPath(s.options.inputFile, v, "a file name"); }},
    {"--trace", "FILE", "write every observable event to FILE as JSON lines",
     [](ParseState& s, std::string_view v) { return setPath(s.options.traceFile, v, "a file name"); }},
    {"--screenshot", "FILE", "write the frame drawn at the time given by --at as PNG",
     [](ParseState& s, std::string_view v) { return setPath(s.options.screenshotFile, v, "a file name"); }},
    {"--at", "S", "time in seconds of the frame --screenshot writes",
     [](ParseState& s, std::string_view v) {
         auto at = parseClockTime(v);
         if (!at) return got("expected " + kClockRange, v);
         s.options.screenshotAt = *at;
         return std::string();
     }},
    {"--size", "WxH", "window or off-screen size in pixels",
     [](ParseState& s, std::string_view v) { return parseSize(v, s.options); }},
    {"--seed", "N", "seed of the game's random source (unsigned 64-bit)",
     [](ParseState& s, std::string_view v) {
         auto seed = parseInteger<std::uint64_t>(v);
         if (!seed) return got("expected a whole number from 0 to 18446744073709551615", v);
         s.options.seed = *seed;
         return std::string();
     }},
    {"--stage", "N",
     "start directly on stage N (1 to 205): no loading screen and no menu, the hand comes in at once; "
     "a win there stores N + 1 as the stage reached",
     [](ParseState& s, std::string_view v) {
         auto stage = parseInteger<int>(v);
         // A number too large for an int has already become nullopt and gets the same message as
         // one out of range.
         if (!stage || *stage < 1 || *stage > LaunchOptions::kStages)
             return got("expected a stage number from 1 to " + std::to_string(LaunchOptions::kStages), v);
         s.options.stage = *stage;
         return std::string();
     }},
    {"--now", "\"YYYY-MM-DD HH:MM\"", "the local date and time the game sees at start",
     [](ParseState& s, std::string_view v) {
         LaunchOptions::LocalTime t;
         // The entry parses into a local value, so a refused date never reaches the options.
         std::string error = parseLocalTime(v, t);
         if (error.empty()) s.options.now = t;
         return error;
     }},
    {"--ads", "MODE",
     "local adverts, comma-separated key=value items: fill=P (chance a load is filled, 0 to 1, default 1), "
     "latency=S (seconds until a load is answered, default 1), countdown=S (seconds a shown advert counts down, "
     "default 5), reward=watch|close|fail (how a shown rewarded advert ends: watched to the end, closed early, "
     "failing to show; default watch); e.g. --ads fill=0.5,reward=close",
     [](ParseState& s, std::string_view v) { return setPath(s.options.ads, v, "a mode"); }},
    {"--cp-url", "URL", "cross-promotion endpoint",
     [](ParseState& s, std::string_view v) { return setPath(s.options.cpUrl, v, "an address"); }},
    {"--fullscreen", nullptr, "start full screen",
     [](ParseState& s, std::string_view) {
         s.options.fullscreen = true;
         return std::string();
     }},
    {"--windowed", nullptr, "start in a window",
     [](ParseState& s, std::string_view) {
         s.options.windowed = true;
         return std::string();
     }},
    {"--mute", nullptr, "play no sound",
     [](ParseState& s, std::string_view) {
         s.options.mute = true;
         return std::string();
     }},
    {"--offline", nullptr, "behave as if there were no network (adverts, sign-in and downloads fail)",
     [](ParseState& s, std::string_view) {
         s.options.offline = true;
         return std::string();
     }},
    {"--due-notifications", nullptr, "print and show (notify-send) the reminders that have fallen due, then exit",
     [](ParseState& s, std::string_view) {
         s.options.dueNotifications = true;
         return std::string();
     }},
    {"--dump-template", "PATH", "print the object template at resource path PATH as loaded, and exit",
     [](ParseState& s, std::string_view v) { return setPath(s.options.dumpTemplate, v, "a resource path"); }},
    {"--verbose", nullptr, "also print the debug log on the terminal (a windowed run prints only what needs acting on)",
     [](ParseState& s, std::string_view) {
         s.options.verbose = true;
         return std::string();
     }},
    {"--version", nullptr, "print the version and exit",
     [](ParseState& s, std::string_view) {
         s.version = true;
         return std::string();
     }},
    {"--help", nullptr, "print this help and exit",
     [](ParseState& s, std::string_view) {
         s.help = true;
         return std::string();
     }},
};

// Matches the whole name, so a shortened "--head" is not found. The pointer returned leads into
// the constant table and is not owned by the caller.
const Flag* findFlag(std::string_view name) {
    for (const Flag& flag : kFlags) {
        if (name == flag.name) return &flag;
    }
    return nullptr;
}

// Checks between flags, once every flag has been read.
std::string crossCheck(const LaunchOptions& o) {
    // The messages here name their flags themselves, because parse() puts no prefix on them as it
    // does for an entry's reason.
    if (!o.screenshotFile.empty() && !o.screenshotAt)
        return "--screenshot: needs --at S, the time of the frame to write";
    if (o.screenshotAt && o.screenshotFile.empty()) return "--at: only valid together with --screenshot FILE";
    if (o.seconds && o.frames) return "--seconds and --frames: give one or the other, not both";
    if (o.fullscreen && o.windowed) return "--fullscreen and --windowed: give one or the other, not both";
    return {};
}

} // namespace

// An argc of 0 or 1 gives an empty list, which parses to the default options.
LaunchOptions::ParseResult LaunchOptions::parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args);
}

LaunchOptions::ParseResult LaunchOptions::parse(const std::vector<std::string>& args) {
    ParseState state;
    std::string firstError;
    // Keeps the first fault and ignores later ones, which may only follow from it.
    auto fail = [&](std::string message) {
        if (firstError.empty()) firstError = std::move(message);
    };

    // Keep reading after a fault so that a --help later on the line still wins.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-h") {
            state.help = true;
            continue;
        }
        // A lone "--" does not end the flags here; it is refused like any stray word.
        if (!arg.starts_with("--") || arg == "--") {
            fail("unexpected argument '" + std::string(arg) + "' (flags start with --)");
            continue;
        }
        // Only the first "=" separates, so "--ads=fill=0.5,reward=close" has the value
        // "fill=0.5,reward=close". Without one, eq is npos and substr returns the whole argument
        // as the name.
        size_t eq = arg.find('=');
        std::string_view name = arg.substr(0, eq);
        const Flag* flag = findFlag(name);
        if (!flag) {
            fail("unknown flag '" + std::string(name) + "' (see --help)");
            continue;
        }
        std::string_view value;
        if (!flag->value) {
            if (eq != std::string_view::npos) {
                fail(std::string(name) + ": " + got("takes no value", arg.substr(eq + 1)));
                continue;
            }
        } else if (eq != std::string_view::npos) {
            // The value may be empty here, as in "--assets="; refusing that is left to the entry's
            // function.
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size() && !std::string_view(args[i + 1]).starts_with("--")) {
            // Taking the next argument also moves i past it, so it is not read again as a flag. In
            // "--at -1" the "-1" is taken and then refused by the range check, whereas a value
            // that begins with "--" has to be written with "=".
            value = args[++i];
        } else {
            fail(std::string(name) + ": missing value " + flag->value);
            continue;
        }
        // Values are stored as they are met, which is how a later repeat of a flag replaces the
        // earlier one.
        std::string error = flag->apply(state, value);
        if (!error.empty()) fail(std::string(name) + ": " + error);
    }

    ParseResult result;
    // Help and version are answered before any fault is looked at, and both return with the
    // options at their defaults.
    if (state.help) {
        result.status = ParseResult::Status::Help;
        return result;
    }
    if (state.version) {
        result.status = ParseResult::Status::Version;
        return result;
    }
    // Skipped after a fault, because a refused value leaves its option unset: a bad --at would
    // otherwise also look like a --screenshot with no --at.
    if (firstError.empty()) firstError = crossCheck(state.options);
    if (!firstError.empty()) {
        result.status = ParseResult::Status::Error;
        result.error = std::move(firstError);
        return result;
    }
    result.options = std::move(state.options);
    return result;
}

std::string LaunchOptions::helpText() {
    // Builds the left column of a row; the width and the printed text must both come from it for
    // the columns to line up.
    auto left = [](const Flag& flag) {
        std::string text = flag.name;
        if (flag.value) text += std::string(" ") + flag.value;
        return text;
    };
    // The longest left column sets the width for all rows. At present that is --now with its
    // quoted pattern, 24 characters.
    size_t width = 0;
    for (const Flag& flag : kFlags) width = std::max(width, left(flag).size());

    std::string text = "usage: sunnyside [flags]\n";
    for (const Flag& flag : kFlags) {
        std::string l = left(flag);
        // Pads to the common width plus two spaces: "--headless" has 10 characters, so 24 - 10 + 2
        // gives 16 spaces before its help.
        text += "  " + l + std::string(width - l.size() + 2, ' ') + flag.help + "\n";
    }
    text += "\n"
            "files (each folder made readable by you alone; --data-dir DIR puts them all under DIR):\n"
            "  settings   $XDG_DATA_HOME/sunnyside/settings.db   (else ~/.local/share/sunnyside/)\n"
            "  debug log  $XDG_STATE_HOME/sunnyside/sunnyside.log (else ~/.local/state/sunnyside/)\n"
            "  cache      $XDG_CACHE_HOME/sunnyside/              (else ~/.cache/sunnyside/)\n";
    return text;
}

} // namespace engine
