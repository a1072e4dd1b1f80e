#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The local date and time the game sees: the moment the run started (the real
// local time, or the one given with --now) plus the real time that has passed
// on the run's clock, so headless runs see the same dates every time.
class LocalClock {
public:
    struct DateTime {
        int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
        bool operator==(const DateTime&) const = default;
    };

    // Start at the machine's local time now.
    static void startFromSystem();
    static void startAt(const DateTime& start);
    // Now: start plus the unscaled time of the current engine.
    static DateTime now();
    // Seconds since 1970-01-01 00:00 counted in local time (no zone arithmetic).
    static std::int64_t toLocalSeconds(const DateTime& t);
    static DateTime fromLocalSeconds(std::int64_t seconds);
    static std::string format(const DateTime& t); // "YYYY-MM-DD HH:MM:SS"
    // The text format() writes; nothing for anything else or a date that does not exist.
    static std::optional<DateTime> parse(std::string_view text);
    static DateTime plusSeconds(const DateTime& t, std::int64_t seconds) {
        return fromLocalSeconds(toLocalSeconds(t) + seconds);
    }
};

} // namespace engine
