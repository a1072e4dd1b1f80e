#pragma once

#include <cstdint>

#include "platform/sdk/Vibrator.h"

struct _SDL_GameController;

namespace engine {

// The desktop's stand-in for a phone's vibrator: rumbles the first connected
// gamepad for the given time, and does nothing without one (or when the pad
// cannot rumble). A pad plugged in during the run is found at the next vibration.
// Needs SDL's game-controller subsystem, which the windowed driver starts.
class GamepadVibrator : public Vibrator {
public:
    GamepadVibrator() = default;
    ~GamepadVibrator() override;
    GamepadVibrator(const GamepadVibrator&) = delete;
    GamepadVibrator& operator=(const GamepadVibrator&) = delete;

    void rumble(std::int64_t ms) override;

private:
    bool findPad();

    _SDL_GameController* pad_ = nullptr;
};

} // namespace engine
