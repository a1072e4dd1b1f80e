#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One line of a scripted input file: what the player does, and when.
struct ScriptEvent {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, AppPause, AppResume, Tap };

    double time = 0; // seconds since start, on the unscaled clock
    Kind kind = Kind::Down;
    float x = 0, y = 0; // viewport units (0..1, y up); Down and Move only
    std::string key;    // "space" or "escape"; KeyDown and KeyUp only
    std::string name;   // the control to press ("Pause/BackMenu"); Tap only
    int line = 0;       // 1-based line in the script, for messages
};

// Reads the --input file of a headless run:
//
//   # comment
//   0.5 down 0.5 0.2
//   0.6 move 0.55 0.2
//   0.7 up
//   1.0 key-down space      (keys: space, escape; back is escape)
//   1.1 key-up space
//   2.0 app-pause
//   2.5 app-resume
//   3.0 tap Pause/BackMenu  (press and release the on-screen control of that name)
//
// Times never go backwards. The first fault ends the parse with "FILE:LINE: reason".
class InputScript {
public:
    struct Result {
        std::vector<ScriptEvent> events;
        std::string error; // empty on success

        bool ok() const { return error.empty(); }
    };

    static Result parseFile(const std::filesystem::path& path);
    // displayName stands for the file in messages.
    static Result parseText(std::string_view text, std::string_view displayName);

    // The word the script uses for an event ("down", "key-up", ...).
    static const char* kindName(ScriptEvent::Kind kind);
};

} // namespace engine
