/*
 * Keeps one open gamepad in pad_ and looks for another only when that one is missing or detached.
 * Each vibration goes through findPad(), so pads are opened on demand.
 */
#include "platform/sdk/GamepadVibrator.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace engine {

namespace {
// A phone's vibrator has one strength; both motors run strongly enough to feel.
constexpr Uint16 kLowMotor = 0xA000;
constexpr Uint16 kHighMotor = 0xE000;
} // namespace

GamepadVibrator::~GamepadVibrator() {
    // Quitting the subsystem closes the pads itself.
    if (pad_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(pad_);
}

bool GamepadVibrator::findPad() {
    if (pad_ && SDL_GameControllerGetAttached(pad_)) return true;
    if (pad_) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
    }
    // Joysticks that SDL does not know as game controllers are skipped, and a pad that fails to
    // open lets the search go on.
    for (int i = 0, n = SDL_NumJoysticks(); i < n && !pad_; ++i) {
        if (!SDL_IsGameController(i)) continue;
        pad_ = SDL_GameControllerOpen(i);
        if (pad_) {
            const char* name = SDL_GameControllerName(pad_);
            Log::info(std::string("Vibration rumbles the gamepad ") + (name ? name : "(unnamed)"));
        }
    }
    return pad_ != nullptr;
}

void GamepadVibrator::rumble(std::int64_t ms) {
    if (ms <= 0 || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (!findPad()) return;
    // Capped before the cast to 32 bits: 4294967296 ms would otherwise wrap to 0.
    const auto duration = static_cast<Uint32>(std::min<std::int64_t>(ms, 0xFFFFFFFF));
    SDL_GameControllerRumble(pad_, kLowMotor, kHighMotor, duration);
}

} // namespace engine
