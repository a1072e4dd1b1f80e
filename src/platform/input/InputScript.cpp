/*
 * Reads input scripts, text with one timed event a line, into a list of events in time order.
 * parseFile loads the bytes under a size limit and hands them to parseText, which splits and
 * numbers the lines and passes each one that is neither blank nor a comment to parseLine. The
 * first bad line ends the parse: the events gathered so far are dropped and the result holds a
 * message with the name, line and reason. The kForms table ties event words, kinds and argument
 * counts together, for parsing as well as for naming a kind.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "platform/core/Time.h"

namespace engine {

namespace {

// One row describes the syntax of one event. parseLine checks the word count against it before it
// touches any argument.
struct Form {
    ScriptEvent::Kind kind;
    const char* word;
    const char* usage; // the whole line as it should read
    int arguments;     // words after the event word; -1: the rest of the line, not empty
};

// A new event needs a row here and its word in parseLine's "unknown event" message. If it takes
// arguments, it also needs a case in parseLine's switch.
constexpr Form kForms[] = {
    {ScriptEvent::Kind::Down, "down", "TIME down X Y", 2},
    {ScriptEvent::Kind::Move, "move", "TIME move X Y", 2},
    {ScriptEvent::Kind::Up, "up", "TIME up", 0},
    {ScriptEvent::Kind::KeyDown, "key-down", "TIME key-down NAME", 1},
    {ScriptEvent::Kind::KeyUp, "key-up", "TIME key-up NAME", 1},
    {ScriptEvent::Kind::AppPause, "app-pause", "TIME app-pause", 0},
    {ScriptEvent::Kind::AppResume, "app-resume", "TIME app-resume", 0},
    {ScriptEvent::Kind::PadDown, "pad-down", "TIME pad-down BUTTON", 1},
    {ScriptEvent::Kind::PadUp, "pad-up", "TIME pad-up BUTTON", 1},
    {ScriptEvent::Kind::PadAxis, "pad-axis", "TIME pad-axis AXIS VALUE", 2},
    {ScriptEvent::Kind::PadAdded, "pad-added", "TIME pad-added", 0},
    {ScriptEvent::Kind::PadRemoved, "pad-removed", "TIME pad-removed", 0},
    {ScriptEvent::Kind::Tap, "tap", "TIME tap NAME", -1},
};

// "back" is the pad's own Back button here, while after key-down or key-up the same word means
// escape.
constexpr std::pair<std::string_view, PadButton> kPadButtons[] = {
    {"a", PadButton::A},
    {"b", PadButton::B},
    {"x", PadButton::X},
    {"y", PadButton::Y},
    {"start", PadButton::Start},
    {"back", PadButton::Back},
    {"dpad-up", PadButton::DpadUp},
    {"dpad-down", PadButton::DpadDown},
    {"dpad-left", PadButton::DpadLeft},
    {"dpad-right", PadButton::DpadRight},
    {"left-trigger", PadButton::LeftTrigger},
    {"right-trigger", PadButton::RightTrigger},
};

// These names are stored in the event as text and must be ones Input::pushKey knows. "back" is
// absent because parseLine turns it into "escape" first.
constexpr std::string_view kKeyNames[] = {"space", "escape", "up", "down", "left", "right", "enter", "pause"};

// Matches the exact, case-sensitive word. Returns null when there is none, otherwise a pointer
// into the constant table.
const Form* findForm(std::string_view word) {
    for (const Form& form : kForms) {
        if (word == form.word) return &form;
    }
    return nullptr;
}

// Newline is left out because parseText has already split on it. Carriage return counts as space,
// so files with CRLF line ends read the same.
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
        // Trailing spaces leave start at the end of the text, where there is no word to add.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A number word as read: its value, or why it has none.
struct Number {
    // Empty for every refused word, including one that is too small, so callers check tooSmall
    // first when they want the exact reason.
    std::optional<double> value;
    bool tooSmall = false; // a well-formed number too close to 0 for a double (1e-400)
};

// Whether a number that from_chars found out of range is so small that it underflows.
bool underflows(std::string_view text) {
    // Created once and kept for the life of the process. The C locale makes '.' the decimal point
    // whatever the user's settings.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a terminated string, which a view does not promise.
    const std::string copy(text);
    // An underflow comes back as 0 or a tiny value and an overflow as a huge one, so comparing
    // with 1 separates them: 1e-400 gives true, 1e400 false. Without a locale the answer is false
    // and the word is reported as an ordinary bad number.
    return c != nullptr && std::fabs(strtod_l(copy.c_str(), nullptr, c)) < 1;
}

// Whole-word, locale-free; infinities and NaN are refused.
Number parseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    Number number;
    // Trailing characters refuse the word: "0.5x" stops at the x. This comes before the range
    // check, so tooSmall is set only for a word that is a number throughout.
    if (text.empty() || ptr != end) return number;
    if (ec == std::errc::result_out_of_range) {
        number.tooSmall = underflows(text);
        return number;
    }
    // from_chars accepts "inf" and "nan" as numbers, so they have to be turned away here.
    if (ec != std::errc() || !std::isfinite(value)) return number;
    // Negative zero compares equal to 0 and becomes plain 0, so a message never shows a time as
    // "-0".
    number.value = value == 0 ? 0.0 : value;
    return number;
}

// Echoed input is clipped and its control and non-ASCII bytes escaped, so a message
// stays one short, printable line whatever the file holds.
constexpr std::size_t kEchoLimit = 60;

std::string quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'";
    std::size_t used = 0;
    // The limit counts what is shown, escapes included, so the line stays short.
    for (; used < text.size() && out.size() <= kEchoLimit; ++used) {
        // Plain char may be signed; a negative value would give a wrong index into kHex.
        const auto c = static_cast<unsigned char>(text[used]);
        // The backslash is escaped too, so that one in the input cannot be mistaken for the start
        // of an escape.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "'";
    // Sixty plain characters fit without a note. A word of 63 shows its first 60, followed by "(63
    // characters, clipped)". The count is in bytes of the input, not in characters shown.
    if (used < text.size()) out += " (" + std::to_string(text.size()) + " characters, clipped)";
    return out;
}

// The reason a number word was refused, for the field called `what`.
std::string badNumber(const Number& number, const std::string& what, std::string_view word) {
    // The range in the second message is that of X and Y. A pad-axis VALUE runs from -1 to 1 and
    // has its own messages.
    if (number.tooSmall) return what + " " + quoted(word) + " is too close to 0 to be read as a number; write 0";
    return what + " must be a number from 0 to 1, got " + quoted(word);
}

// Parses one line that is neither blank nor a comment. Returns the reason on failure.
std::string parseLine(std::string_view line, ScriptEvent& event) {
    // The line is not blank, so there is at least one word and w[0] exists.
    std::vector<std::string_view> w = words(line);

    const Number timeWord = parseNumber(w[0]);
    const std::optional<double>& time = timeWord.value;
    // A number that is too small has no value either, so it must be caught before the general test
    // for a missing time.
    if (timeWord.tooSmall) return "time " + quoted(w[0]) + " is too close to 0 to be read as a number; write 0";
    if (!time) {
        // "down 0.5 0.5": the time was left out.
        if (const Form* form = findForm(w[0])) {
            return "expected '" + std::string(form->usage) + "', got " + quoted(line);
        }
        return "expected a time in seconds, got " + quoted(w[0]);
    }
    // "-0" passes, as parseNumber has made it 0.
    if (*time < 0) return "time must not be negative, got " + quoted(w[0]);
    if (*time > kMaxClockSeconds) {
        return "time must be at most " + std::to_string(static_cast<long long>(kMaxClockSeconds)) + " seconds, got " +
               quoted(w[0]);
    }
    if (w.size() < 2) return "expected an event after the time, got " + quoted(line);

    const Form* form = findForm(w[1]);
    if (!form) {
        return "unknown event " + quoted(w[1]) +
               " (expected down, move, up, key-down, key-up, app-pause, app-resume, pad-down, pad-up, pad-axis, "
               "pad-added, pad-removed or tap)";
    }
    // From here on the argument words a case reads are known to exist. "0.5 down 0.2 0.3" has 4
    // words, less time and event leaves the 2 that down asks for. A tap needs at least one word
    // after the event but may have more.
    if (form->arguments < 0 ? w.size() < 3 : static_cast<int>(w.size()) - 2 != form->arguments) {
        return "expected '" + std::string(form->usage) + "', got " + quoted(line);
    }

    event.time = *time;
    event.kind = form->kind;
    switch (form->kind) {
        case ScriptEvent::Kind::Down:
        case ScriptEvent::Kind::Move: {
            const Number xWord = parseNumber(w[2]);
            const Number yWord = parseNumber(w[3]);
            const auto& x = xWord.value;
            const auto& y = yWord.value;
            // The limits themselves are allowed. The empty value is tested first, since reading it
            // would be undefined.
            if (!x || *x < 0 || *x > 1) return badNumber(xWord, "X", w[2]);
            if (!y || *y < 0 || *y > 1) return badNumber(yWord, "Y", w[3]);
            event.x = static_cast<float>(*x);
            event.y = static_cast<float>(*y);
            break;
        }
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp:
            if (w[2] == "back") {
                event.key = "escape"; // the phone's back key
                break;
            }
            for (std::string_view name : kKeyNames) {
                if (w[2] == name) event.key = std::string(name);
            }
            // The key is filled only by a match above, so an empty one means the name was not
            // found.
            if (event.key.empty()) {
                return "unknown key " + quoted(w[2]) +
                       " (expected space, escape, back, up, down, left, right, enter or pause)";
            }
            break;
        case ScriptEvent::Kind::PadDown:
        case ScriptEvent::Kind::PadUp: {
            bool found = false;
            for (const auto& [name, button] : kPadButtons) {
                if (w[2] == name) {
                    event.padButton = button;
                    found = true;
                }
            }
            if (!found) {
                return "unknown gamepad button " + quoted(w[2]) +
                       " (expected a, b, x, y, start, back, dpad-up, dpad-down, dpad-left, dpad-right, left-trigger "
                       "or right-trigger)";
            }
            break;
        }
        case ScriptEvent::Kind::PadAxis: {
            if (w[2] == "left-x") {
                event.padAxis = PadAxis::LeftX;
            } else if (w[2] == "left-y") {
                event.padAxis = PadAxis::LeftY;
            } else {
                return "unknown gamepad axis " + quoted(w[2]) + " (expected left-x or left-y)";
            }
            const Number valueWord = parseNumber(w[3]);
            const auto& value = valueWord.value;
            if (valueWord.tooSmall)
                return "VALUE " + quoted(w[3]) + " is too close to 0 to be read as a number; write 0";
            if (!value || *value < -1 || *value > 1) return "VALUE must be a number from -1 to 1, got " + quoted(w[3]);
            // The axis value travels in the x field, and Input::pushScriptEvent reads it from
            // there.
            event.x = static_cast<float>(*value);
            break;
        }
        // The words point into line, so the end of w[1] gives the offset of the name. In "2 tap
        // Play now" that is 2 + 3 = 5, and trimming the rest leaves "Play now". Spaces inside the
        // name are kept as written.
        case ScriptEvent::Kind::Tap:
            // The name may hold spaces: everything after the event word.
            event.name =
                std::string(trim(line.substr(static_cast<std::size_t>(w[1].data() + w[1].size() - line.data()))));
            break;
        // The remaining kinds take no arguments; their time and kind are already set.
        default: break;
    }
    // An empty reason means success.
    return {};
}

// Gives the shortest text that reads back as the same double, so 1.5 prints as "1.5" and two
// differing times never look equal in a message.
std::string formatTime(double t) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, t);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

} // namespace

InputScript::Result InputScript::parseText(std::string_view text, std::string_view displayName) {
    Result result;
    // Left in place, the mark would stick to the first word and make a valid time unreadable.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // UTF-8 byte order mark

    // Clearing the events makes the result all or nothing: a caller never gets the first part of a
    // broken script.
    auto fail = [&](int line, const std::string& reason) {
        result.events.clear();
        result.error = std::string(displayName) + ":" + std::to_string(line) + ": " + reason;
        return result;
    };

    int lineNumber = 0;
    size_t pos = 0;
    // pos moves to one past the newline, or one past the end after the last line, which stops the
    // loop. Text ending in a newline gets one more, empty pass, which is skipped as blank.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so numbers in messages match those
        // in an editor.
        ++lineNumber;
        // A '#' starts a comment only as the first character of the trimmed line. In "1 tap #3" it
        // belongs to the name.
        if (line.empty() || line.front() == '#') continue;

        ScriptEvent event;
        event.line = lineNumber;
        std::string reason = parseLine(line, event);
        if (!reason.empty()) return fail(lineNumber, reason);
        // Equal times are allowed and keep the order of the file. Comparing with the last event is
        // enough, since the earlier ones are already in order.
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
    auto fail = [&](const std::string& reason) {
        failed.error = path.string() + ": " + reason;
        return failed;
    };
    std::error_code ec;
    // Opening a folder for reading can succeed and fail only at the first read, so it gets a
    // clearer message here. If the check itself fails, it returns false and the open below reports
    // the error.
    if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not a script file");

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot open: ") + std::strerror(errno));
    // Closes the descriptor on every way out below, including the early returns for errors.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Shifting right by 20 divides the bytes by 1048576 to give MiB.
    const std::string tooLarge =
        "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB, too large for a script";
    struct stat info {};
    // This refuses a large regular file before reading any of it. If fstat fails, the limit in the
    // read loop still applies.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes)
        return fail(tooLarge);

    // Read in pieces up to the limit: a device or pipe has no size to check first.
    std::string contents;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) continue;
            return fail(std::string("cannot read: ") + std::strerror(errno));
        }
        if (got == 0) break;
        // Tested before appending, so contents never grows past the limit, even if the file grows
        // while it is read. A file of exactly kMaxFileBytes is accepted.
        if (contents.size() + static_cast<std::size_t>(got) > kMaxFileBytes) return fail(tooLarge);
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    // The path serves as the display name, so a bad line is reported as path, line number and
    // reason.
    return parseText(contents, path.string());
}

// Gives the word a script uses for the kind, from the same table the parser reads, or "?" for a
// kind without a row.
const char* InputScript::kindName(ScriptEvent::Kind kind) {
    for (const Form& form : kForms) {
        if (form.kind == kind) return form.word;
    }
    return "?";
}

} // namespace engine
