/*
 * Plugs a virtual game controller into SDL, moves its controls and records the rumble SDL sends
 * back. The constructor attaches the device, the setters open it on first use, and their changes
 * come out as SDL events that pumpInto passes on. The device is tracked by its instance id,
 * because device indices shift as pads come and go.
 */
#include "support/VirtualGamepad.h"

#include <SDL.h>

#include "platform/input/SdlInputTranslator.h"

namespace engine {

VirtualGamepad::VirtualGamepad() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error_ = SDL_GetError();
        return;
    }
    // Set before attaching, so the destructor still shuts the subsystem down when the attach
    // fails.
    subsystemStarted_ = true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Sunnyside virtual gamepad";
    // SDL hands this pointer back to onRumble, so the object must stay at one address while
    // attached.
    desc.userdata = this;
    desc.Rumble = &VirtualGamepad::onRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        error_ = SDL_GetError();
        return;
    }
    instance_ = SDL_JoystickGetDeviceInstanceID(index);
}

VirtualGamepad::~VirtualGamepad() {
    detach();
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The header spells these numbers out without including SDL; a mismatch stops the build here.
static_assert(VirtualGamepad::kButtonA == SDL_CONTROLLER_BUTTON_A);
static_assert(VirtualGamepad::kButtonB == SDL_CONTROLLER_BUTTON_B);
static_assert(VirtualGamepad::kButtonStart == SDL_CONTROLLER_BUTTON_START);
static_assert(VirtualGamepad::kButtonDpadUp == SDL_CONTROLLER_BUTTON_DPAD_UP);
static_assert(VirtualGamepad::kAxisLeftY == SDL_CONTROLLER_AXIS_LEFTY);
static_assert(VirtualGamepad::kAxisTriggerRight == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

void VirtualGamepad::pumpInto(SdlInputTranslator& translator) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translator.handle(e);
}

bool VirtualGamepad::open() {
    if (joystick_) return true;
    for (int i = 0, n = SDL_NumJoysticks(); i < n && !joystick_; ++i) {
        if (SDL_JoystickIsVirtual(i) && SDL_JoystickGetDeviceInstanceID(i) == instance_)
            joystick_ = SDL_JoystickOpen(i);
    }
    return joystick_ != nullptr;
}

bool VirtualGamepad::setButton(int button, bool down) {
    // A pad that cannot be opened gives false before SDL is handed a null joystick.
    return open() && SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), button,
                                                  down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool VirtualGamepad::setAxis(int axis, std::int16_t value) {
    return open() && SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(joystick_), axis, value) == 0;
}

void VirtualGamepad::detach() {
    if (joystick_) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    joystick_ = nullptr;
    if (instance_ < 0) return;
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
        if (SDL_JoystickIsVirtual(i) && SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            // Detaching shifts the indices and makes the count in n stale, so the search ends
            // here.
            break;
        }
    }
    instance_ = -1;
}

int VirtualGamepad::onRumble(void* self, std::uint16_t low, std::uint16_t high) {
    auto* pad = static_cast<VirtualGamepad*>(self);
    pad->low_.store(low);
    pad->high_.store(high);
    // Counted last, so a reader who sees the count rise finds the strengths of that request or a
    // later one.
    pad->requests_.fetch_add(1);
    return 0;
}

} // namespace engine
