#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

class SdlInputTranslator;

// A gamepad made of software, plugged in through SDL while the object lives:
// the machine then has a pad that can rumble even without one at hand, so the
// vibration path can be tried out end to end. It starts SDL's game-controller
// subsystem for its own life and remembers the motor strengths last asked for.
class VirtualGamepad {
public:
    VirtualGamepad();
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    // Whether the pad could be plugged in; `error` says why not.
    bool attached() const { return instance_ >= 0; }
    const std::string& error() const { return error_; }

    // Unplugs the pad now (the destructor does it otherwise).
    void detach();

    // Moves a button (SDL_GameControllerButton) or an axis (SDL_GameControllerAxis,
    // -32768..32767) as a player would; SDL reports it at its next event pump.
    bool setButton(int button, bool down);
    bool setAxis(int axis, std::int16_t value);
    // Hands every SDL event waiting (plugging, buttons, axes) to `translator`.
    static void pumpInto(SdlInputTranslator& translator);

    // SDL's numbers for the controls the tests move.
    static constexpr int kButtonA = 0, kButtonB = 1, kButtonStart = 6, kButtonDpadUp = 11;
    static constexpr int kAxisLeftY = 1, kAxisTriggerRight = 5;

    // Motor strengths (0..65535) of the last rumble request; 0 once it stops.
    std::uint16_t lowMotor() const { return low_.load(); }
    std::uint16_t highMotor() const { return high_.load(); }
    // Rumble requests received so far (stops included).
    int requests() const { return requests_.load(); }

private:
    static int onRumble(void* self, std::uint16_t low, std::uint16_t high);

    bool open();

    bool subsystemStarted_ = false;
    void* joystick_ = nullptr; // SDL_Joystick opened to move the controls
    std::int32_t instance_ = -1;
    std::string error_;
    std::atomic<std::uint16_t> low_{0};
    std::atomic<std::uint16_t> high_{0};
    std::atomic<int> requests_{0};
};

} // namespace engine
