/*
 * Reads the --ads text into an AdMode. The parser cuts the text at commas, splits each item at its
 * first equals sign and checks the value against the range of its key. Results gather in a local
 * mode that is copied out only once the whole text has passed, and the first faulty item ends the
 * parse with a message.
 */
#include "platform/sdk/AdMode.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

namespace engine {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole text has to be one finite number. "0.5s" fails because characters are left over, and
// "inf" and "nan", which from_chars accepts, are turned away by the isfinite test.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string fault(std::string_view item, std::string_view why) {
    return "--ads: '" + std::string(item) + "': " + std::string(why);
}

} // namespace

// Gives the same words that parse accepts for the reward key, so the two must change together.
const char* AdMode::rewardEndName(RewardEnd end) {
    switch (end) {
        case RewardEnd::Watch: return "watch";
        case RewardEnd::Close: return "close";
        case RewardEnd::Fail: return "fail";
    }
    return "watch";
}

bool AdMode::parse(std::string_view text, AdMode& out, std::string& error) {
    AdMode mode;
    // A blank text is settled here, because the loop would report it as an empty item.
    if (trim(text).empty()) {
        out = mode;
        return true;
    }
    std::string_view rest = text;
    for (bool last = false; !last;) {
        const std::size_t comma = rest.find(',');
        // Without a further comma this is the last item, and substr takes all that remains. A
        // trailing comma, as in "fill=1,", leaves one more, empty item, which is an error.
        last = comma == std::string_view::npos;
        const std::string_view item = trim(rest.substr(0, comma));
        if (!last) rest.remove_prefix(comma + 1);
        if (item.empty()) {
            error = "--ads: empty item in '" + std::string(text) + "' (write key=value items separated by commas)";
            return false;
        }
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            error = fault(item, "expected key=value (keys: fill, latency, countdown, reward)");
            return false;
        }
        const std::string_view key = trim(item.substr(0, eq));
        const std::string_view value = trim(item.substr(eq + 1));
        if (key == "fill") {
            auto v = number(value);
            if (!v || *v < 0 || *v > 1) {
                error = fault(item, "fill must be a number from 0 to 1");
                return false;
            }
            mode.fill = *v;
        } else if (key == "latency") {
            auto v = number(value);
            if (!v || *v < 0 || *v > 600) {
                error = fault(item, "latency must be a number of seconds from 0 to 600");
                return false;
            }
            mode.latency = *v;
        } else if (key == "countdown") {
            auto v = number(value);
            // Unlike latency, a countdown of zero is refused.
            if (!v || *v <= 0 || *v > 600) {
                error = fault(item, "countdown must be a number of seconds over 0, up to 600");
                return false;
            }
            mode.countdown = *v;
        } else if (key == "reward") {
            if (value == "watch")
                mode.reward = RewardEnd::Watch;
            else if (value == "close")
                mode.reward = RewardEnd::Close;
            else if (value == "fail")
                mode.reward = RewardEnd::Fail;
            else {
                error = fault(item, "reward must be watch, close or fail");
                return false;
            }
        } else {
            error = fault(item, "unknown key '" + std::string(key) + "' (keys: fill, latency, countdown, reward)");
            return false;
        }
    }
    out = mode;
    return true;
}

} // namespace engine
