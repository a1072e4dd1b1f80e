#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace engine {

// One line of a scripted input file: what the player does, and when.
struct ScriptEvent {
    enum class Kind {
        Down,
        Move,
        Up,
        KeyDown,
        KeyUp,
        AppPause,
        AppResume,
        PadDown,
        PadUp,
        PadAxis,
        PadAdded,
        PadRemoved,
        Tap
    };

    double time = 0; // seconds since start, on the unscaled clock
    Kind kind = Kind::Down;
    float x = 0, y = 0;                 // viewport units (0..1, y up); Down and Move only; x is PadAxis's value
    std::string key;                    // a key name (see below); KeyDown and KeyUp only
    std::string name;                   // the control to press ("Pause/Menu"); Tap only
    PadButton padButton = PadButton::A; // PadDown and PadUp only
    PadAxis padAxis = PadAxis::LeftX;   // PadAxis only
    int line = 0;                       // 1-based line in the script, for messages
};

// Reads the --input file of a run (headless or in a window):
//
//   # comment
//   0.5 down 0.5 0.2
//   0.6 move 0.55 0.2
//   0.7 up
//   1.0 key-down space      (keys: space, escape, up, down, left, right, enter,
//   1.1 key-up space         pause; back is escape)
//   2.0 app-pause
//   2.5 app-resume
//   3.0 pad-added            (a gamepad is plugged in; pad-removed pulls it out)
//   3.1 pad-down a           (buttons: a, b, x, y, start, back, dpad-up, dpad-down,
//   3.2 pad-up a              dpad-left, dpad-right, left-trigger, right-trigger)
//   3.3 pad-axis left-x 0.9  (left-x or left-y, -1 to 1, y down)
//   3.4 tap Pause/BackMenu  (press and release the on-screen control of that name)
//
// Times never go backwards and stay within the game clock's range. The first fault ends
// the parse with "FILE:LINE: reason"; words from the file are echoed clipped and escaped.
class InputScript {
public:
    struct Result {
        std::vector<ScriptEvent> events;
        std::string error; // empty on success

        bool ok() const { return error.empty(); }
    };

    // The largest script file read; a longer one (or an endless device) is refused.
    static constexpr std::uint64_t kMaxFileBytes = 32ull << 20;

    static Result parseFile(const std::filesystem::path& path);
    // displayName stands for the file in messages.
    static Result parseText(std::string_view text, std::string_view displayName);

    // The word the script uses for an event ("down", "key-up", ...).
    static const char* kindName(ScriptEvent::Kind kind);
};

} // namespace engine
