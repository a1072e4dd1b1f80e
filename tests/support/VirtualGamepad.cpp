#include "support/VirtualGamepad.h"

#include <SDL.h>

namespace engine {

VirtualGamepad::VirtualGamepad() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error_ = SDL_GetError();
        return;
    }
    subsystemStarted_ = true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Sunnyside virtual gamepad";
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

void VirtualGamepad::detach() {
    if (instance_ < 0) return;
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
        if (SDL_JoystickIsVirtual(i) && SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    instance_ = -1;
}

int VirtualGamepad::onRumble(void* self, std::uint16_t low, std::uint16_t high) {
    auto* pad = static_cast<VirtualGamepad*>(self);
    pad->low_.store(low);
    pad->high_.store(high);
    pad->requests_.fetch_add(1);
    return 0;
}

} // namespace engine
