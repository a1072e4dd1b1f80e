/*
 * Stores booleans and doubles in the settings store, which is fetched anew on each call, so no
 * state is kept here. Booleans go through its integers, while doubles pass through DoubleToString
 * on the way in and StringToDouble on the way out. A default double takes that same trip through
 * text.
 */
#include "foundation/PrefsExt.h"

#include "platform/storage/Settings.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace Quillmoss {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

void PrefsExt::SetBool(std::string_view name, bool booleanValue) {
    engine::settings().setInt(name, booleanValue ? 1 : 0);
}

bool PrefsExt::GetBool(std::string_view name) { return engine::settings().getInt(name, 0) == 1; }

// The key is looked up first because getInt with a fallback of 0 cannot tell a missing key from a
// stored 0. A stored 5 gives false, not the default.
bool PrefsExt::GetBool(std::string_view name, bool defaultValue) {
    engine::SettingsStore& store = engine::settings();
    if (!store.hasKey(name)) {
        return defaultValue;
    }
    return store.getInt(name, 0) == 1;
}

void PrefsExt::SetDouble(std::string_view key, double value) {
    engine::settings().setString(key, DoubleToString(value));
}

double PrefsExt::GetDouble(std::string_view key, double defaultValue) {
    return StringToDouble(engine::settings().getString(key, DoubleToString(defaultValue)));
}

double PrefsExt::GetDouble(std::string_view key) { return GetDouble(key, 0); }

std::string PrefsExt::DoubleToString(double target) {
    // std::to_chars never looks at the locale and gives the shortest text that reads back
    // as the same double.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, target);
    if (ec != std::errc{}) {
        throw std::logic_error("PrefsExt::DoubleToString: buffer too small");
    }
    return std::string(buffer, end);
}

double PrefsExt::StringToDouble(std::string_view target) {
    if (target.empty()) {
        return 0;
    }
    std::string_view text = target;
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars refuses a leading '+', so one is dropped here. The look at the next character
    // keeps "+-5" from turning into a valid "-5".
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        throw std::out_of_range("not a double-sized number: \"" + std::string(target) + "\"");
    }
    // Parsing must reach the end of the text, so "12abc" is refused. Text of blanks alone also
    // throws, whereas truly empty text has already returned 0.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        throw std::invalid_argument("not a number: \"" + std::string(target) + "\"");
    }
    return value;
}

} // namespace Quillmoss
