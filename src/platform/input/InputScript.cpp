#include "platform/input/InputScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace engine {

namespace {

struct Form {
    ScriptEvent::Kind kind;
    const char* word;
    const char* usage; // the whole line as it should read
    int arguments;     // words after the event word; -1: the rest of the line, not empty
};

constexpr Form kForms[] = {
    {ScriptEvent::Kind::Down, "down", "TIME down X Y", 2},
    {ScriptEvent::Kind::Move, "move", "TIME move X Y", 2},
    {ScriptEvent::Kind::Up, "up", "TIME up", 0},
    {ScriptEvent::Kind::KeyDown, "key-down", "TIME key-down NAME", 1},
    {ScriptEvent::Kind::KeyUp, "key-up", "TIME key-up NAME", 1},
    {ScriptEvent::Kind::AppPause, "app-pause", "TIME app-pause", 0},
    {ScriptEvent::Kind::AppResume, "app-resume", "TIME app-resume", 0},
    {ScriptEvent::Kind::Tap, "tap", "TIME tap NAME", -1},
};

const Form* findForm(std::string_view word) {
    for (const Form& form : kForms) {
        if (word == form.word) return &form;
    }
    return nullptr;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Whole-word, locale-free; infinities and NaN are refused.
std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value == 0 ? 0.0 : value;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Parses one line that is neither blank nor a comment. Returns the reason on failure.
std::string parseLine(std::string_view line, ScriptEvent& event) {
    std::vector<std::string_view> w = words(line);

    auto time = parseNumber(w[0]);
    if (!time) {
        // "down 0.5 0.5": the time was left out.
        if (const Form* form = findForm(w[0])) {
            return "expected '" + std::string(form->usage) + "', got " + quoted(line);
        }
        return "expected a time in seconds, got " + quoted(w[0]);
    }
    if (*time < 0) return "time must not be negative, got " + quoted(w[0]);
    if (w.size() < 2) return "expected an event after the time, got " + quoted(line);

    const Form* form = findForm(w[1]);
    if (!form) {
        return "unknown event " + quoted(w[1]) +
               " (expected down, move, up, key-down, key-up, app-pause, app-resume or tap)";
    }
    if (form->arguments < 0 ? w.size() < 3 : static_cast<int>(w.size()) - 2 != form->arguments) {
        return "expected '" + std::string(form->usage) + "', got " + quoted(line);
    }

    event.time = *time;
    event.kind = form->kind;
    switch (form->kind) {
        case ScriptEvent::Kind::Down:
        case ScriptEvent::Kind::Move: {
            auto x = parseNumber(w[2]);
            auto y = parseNumber(w[3]);
            if (!x || *x < 0 || *x > 1) return "X must be a number from 0 to 1, got " + quoted(w[2]);
            if (!y || *y < 0 || *y > 1) return "Y must be a number from 0 to 1, got " + quoted(w[3]);
            event.x = static_cast<float>(*x);
            event.y = static_cast<float>(*y);
            break;
        }
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp:
            if (w[2] == "space" || w[2] == "escape") {
                event.key = std::string(w[2]);
            } else if (w[2] == "back") {
                event.key = "escape"; // the phone's back key
            } else {
                return "unknown key " + quoted(w[2]) + " (expected space, escape or back)";
            }
            break;
        case ScriptEvent::Kind::Tap:
            // The name may hold spaces: everything after the event word.
            event.name =
                std::string(trim(line.substr(static_cast<std::size_t>(w[1].data() + w[1].size() - line.data()))));
            break;
        default: break;
    }
    return {};
}

std::string formatTime(double t) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, t);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

} // namespace

InputScript::Result InputScript::parseText(std::string_view text, std::string_view displayName) {
    Result result;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // UTF-8 byte order mark

    auto fail = [&](int line, const std::string& reason) {
        result.events.clear();
        result.error = std::string(displayName) + ":" + std::to_string(line) + ": " + reason;
        return result;
    };

    int lineNumber = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;

        ScriptEvent event;
        event.line = lineNumber;
        std::string reason = parseLine(line, event);
        if (!reason.empty()) return fail(lineNumber, reason);
        if (!result.events.empty() && event.time < result.events.back().time) {
            const ScriptEvent& previous = result.events.back();
            return fail(lineNumber, "time " + formatTime(event.time) + " goes back before " +
                                        formatTime(previous.time) + " on line " + std::to_string(previous.line));
        }
        result.events.push_back(std::move(event));
    }
    return result;
}

InputScript::Result InputScript::parseFile(const std::filesystem::path& path) {
    Result failed;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        failed.error = path.string() + ": is a folder, not a script file";
        return failed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failed.error = path.string() + ": cannot open: " + std::strerror(errno);
        return failed;
    }
    std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        failed.error = path.string() + ": cannot read: " + std::strerror(errno);
        return failed;
    }
    return parseText(contents, path.string());
}

const char* InputScript::kindName(ScriptEvent::Kind kind) {
    for (const Form& form : kForms) {
        if (form.kind == kind) return form.word;
    }
    return "?";
}

} // namespace engine
