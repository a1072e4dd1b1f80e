/*
 * Keeps a wall clock that starts at a chosen date and advances with the engine's unscaled time.
 * Dates are turned into a count of seconds since 1970 without any time zone, the elapsed time is
 * added, and the sum is turned back into a date. The start is shared by all callers behind a
 * mutex.
 */
#include "platform/sdk/LocalClock.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/core/Engine.h"

namespace engine {

namespace {

std::mutex g_mutex;
std::int64_t g_startSeconds = 0;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end. For 1970-01-01 the year
    // becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives
    // 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

std::int64_t LocalClock::toLocalSeconds(const DateTime& t) {
    return daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 + t.hour * 3600 +
           t.minute * 60 + t.second;
}

LocalClock::DateTime LocalClock::fromLocalSeconds(std::int64_t s) {
    // Rounds down for times before 1970: -1 gives day -1 and rem 86399, which is 23:59:59 on the
    // day before.
    std::int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    std::int64_t rem = s - days * 86400;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // The corrections remove leap days before dividing: the era's last day, 146096, gives 145999 /
    // 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month 0 is March, so 10 and 11 are January and February of the next civil year, hence the
    // year adjustment below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DateTime t;
    t.year = static_cast<int>(y + (m <= 2));
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem % 3600 / 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

void LocalClock::startFromSystem() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    startAt({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

// Sets the date at unscaled time zero, not at the moment of the call: called 10 s into a run,
// now() gives start plus 10 s.
void LocalClock::startAt(const DateTime& start) {
    std::lock_guard lock(g_mutex);
    g_startSeconds = toLocalSeconds(start);
}

LocalClock::DateTime LocalClock::now() {
    std::int64_t start;
    {
        std::lock_guard lock(g_mutex);
        start = g_startSeconds;
    }
    Engine* e = Engine::currentOrNull();
    // Without an engine the clock stands at its start.
    const double elapsed = e ? e->time().unscaledTime() : 0.0;
    return fromLocalSeconds(start + static_cast<std::int64_t>(std::floor(elapsed)));
}

std::string LocalClock::format(const DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

std::optional<LocalClock::DateTime> LocalClock::parse(std::string_view text) {
    static constexpr std::string_view pattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() != pattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[i];
        if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return std::nullopt;
    }
    // Relies on the pattern check above having proved that these positions hold digits.
    auto field = [&](std::size_t pos, std::size_t len) {
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    DateTime t{field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2)};
    // The day has no upper limit here because the round trip below catches it: 2023-02-30 comes
    // back as 2023-03-02 and is rejected.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    if (fromLocalSeconds(toLocalSeconds(t)) != t) return std::nullopt; // 31 April and the like
    return t;
}

} // namespace engine
