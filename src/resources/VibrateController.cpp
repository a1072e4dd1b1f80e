/*
 * Forwards a vibration request to the platform: the 32-bit entry point widens its duration and
 * calls the 64-bit one.
 */
#include "resources/VibrateController.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/sdk/Vibrator.h"

namespace {
const bool registered = engine::ComponentRegistry::define<VibrateController>("VibrateController");
} // namespace

void VibrateController::Vib(std::int32_t ms) { DoVibrate(ms); }

void VibrateController::DoVibrate(std::int64_t ms) { engine::Vibrator::vibrate(ms); }
