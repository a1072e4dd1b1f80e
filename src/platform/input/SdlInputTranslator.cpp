/*
 * Feeds SDL events to Input: handle() picks a step by event type, and each step filters the event,
 * converts its values and pushes the result. Mouse and touch share one pointer through holder_, so
 * whichever presses first owns it until its own release or a loss of focus. Positions go from
 * window points or normalised touch to output pixels, and then to the picture with y turned
 * upward. That conversion relies on the sizes being set first, and on setPicture coming after
 * setSizes, which resets the picture.
 */
#include "platform/input/SdlInputTranslator.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace engine {

// The header only forward-declares SDL's types, so its constants are hand-written copies. These
// checks stop the build if one differs from the SDL headers in use.
static_assert(SdlInputTranslator::kTouchMouseId == SDL_TOUCH_MOUSEID);
static_assert(SdlInputTranslator::kLeftButton == SDL_BUTTON_LEFT);
static_assert(SdlInputTranslator::kKeySpace == SDLK_SPACE);
static_assert(SdlInputTranslator::kKeyEscape == SDLK_ESCAPE);
static_assert(SdlInputTranslator::kKeyBack == SDLK_AC_BACK);
static_assert(SdlInputTranslator::kKeyReturn == SDLK_RETURN);
static_assert(SdlInputTranslator::kKeyKeypadEnter == SDLK_KP_ENTER);
static_assert(SdlInputTranslator::kKeyRight == SDLK_RIGHT);
static_assert(SdlInputTranslator::kKeyLeft == SDLK_LEFT);
static_assert(SdlInputTranslator::kKeyDown == SDLK_DOWN);
static_assert(SdlInputTranslator::kKeyUp == SDLK_UP);
static_assert(SdlInputTranslator::kKeyPause == SDLK_PAUSE);

SdlInputTranslator::SdlInputTranslator(Input& input) : input_(&input) {}

SdlInputTranslator::~SdlInputTranslator() {
    // Quitting the controller subsystem closes the controllers still open, so the handles in pads_
    // are dead by then and must not be closed again.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
}

// Takes a device index, which SDL gives for an added pad only; padRemoved gets an instance id
// instead. A joystick without a controller mapping is ignored.
void SdlInputTranslator::padAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::playerWarning(std::string("A gamepad was plugged in but cannot be used: ") + SDL_GetError());
        return;
    }
    // SDL announces a pad once, but a pad already open is not counted twice.
    for (void* open : pads_) {
        // Opening a controller that is already open returns the same pointer and raises its
        // reference count. The close drops that extra reference, and Input is not told of a second
        // pad.
        if (open == pad) {
            SDL_GameControllerClose(pad);
            return;
        }
    }
    pads_.push_back(pad);
    // The name may be null, and appending a null pointer to a std::string is undefined.
    const char* name = SDL_GameControllerName(pad);
    Log::info(std::string("Gamepad connected: ") + (name ? name : "(unnamed)"));
    if (Input* in = input_) in->pushPadConnected(true);
}

// Finds the pad by asking each open handle for its instance id. An id that matches none, such as
// that of a joystick padAdded passed over, changes nothing.
void SdlInputTranslator::padRemoved(std::int32_t instanceId) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        auto* pad = static_cast<SDL_GameController*>(*it);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != instanceId) continue;
        Log::info("Gamepad disconnected");
        SDL_GameControllerClose(pad);
        // The erase invalidates the iterator, so the loop must be left after it.
        pads_.erase(it);
        if (Input* in = input_) in->pushPadConnected(false);
        return;
    }
}

bool SdlInputTranslator::padButton(int button, bool down) {
    Input* in = input_;
    if (!in) return false;
    static constexpr std::pair<int, PadButton> kButtons[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    };
    // A button outside the table, such as the guide button, returns false and never reaches Input.
    for (const auto& [sdl, pad] : kButtons) {
        if (sdl == button) {
            in->pushPadButton(pad, down);
            return true;
        }
    }
    return false;
}

bool SdlInputTranslator::padAxis(int axis, int value) {
    Input* in = input_;
    if (!in) return false;
    // The negative side has one step more than the positive: -32768 / 32767 is just below -1, so
    // the clamp brings it back to -1.
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    switch (axis) {
        // The stick is passed on without a dead zone and with SDL's direction, y down. The right
        // stick falls to the default case and is dropped.
        case SDL_CONTROLLER_AXIS_LEFTX: in->pushPadAxis(PadAxis::LeftX, v); return true;
        case SDL_CONTROLLER_AXIS_LEFTY: in->pushPadAxis(PadAxis::LeftY, v); return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            // A trigger is a button that is down past half its travel.
            const bool left = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
            bool& held = left ? leftTrigger_ : rightTrigger_;
            // Two thresholds keep a trigger resting near the middle from flickering. A value of
            // 17000 (0.52) presses it, 13000 (0.40) leaves it held, and 9000 (0.27) lets it go;
            // from rest, 13000 does not press.
            const bool down = held ? v > 0.3f : v > 0.5f;
            if (down != held) {
                held = down;
                in->pushPadButton(left ? PadButton::LeftTrigger : PadButton::RightTrigger, down);
            }
            // The event counts as handled even when the trigger's state did not change and nothing
            // was pushed.
            return true;
        }
        default: return false;
    }
}

void SdlInputTranslator::setSizes(int windowWidth, int windowHeight, int outputWidth, int outputHeight) {
    // A floor of 1 keeps windowToScreen from dividing by zero when a size is unknown or zero.
    windowWidth_ = std::max(1, windowWidth);
    windowHeight_ = std::max(1, windowHeight);
    outputWidth_ = std::max(1, outputWidth);
    outputHeight_ = std::max(1, outputHeight);
    setPicture(0, 0, static_cast<float>(outputWidth_), static_cast<float>(outputHeight_));
}

void SdlInputTranslator::setPicture(float x, float y, float width, float height) {
    pictureX_ = x;
    pictureY_ = y;
    // At least one pixel, so the clamps in outputToPicture have a valid range. Input gets the size
    // cut to whole pixels, while the clamps keep the fraction.
    pictureW_ = std::max(1.0f, width);
    pictureH_ = std::max(1.0f, height);
    if (Input* in = input_) in->setScreenSize(static_cast<int>(pictureW_), static_cast<int>(pictureH_));
}

void SdlInputTranslator::syncSizes(SDL_Window* window, SDL_Renderer* renderer) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    if (renderer && SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0) ow = oh = 0;
    // Without a usable renderer size the window's own size stands in, which makes the scale in
    // windowToScreen 1.
    if (ow <= 0 || oh <= 0) {
        ow = ww;
        oh = wh;
    }
    setSizes(ww, wh, ow, oh);
}

Vec2 SdlInputTranslator::windowToScreen(float x, float y) const {
    // With a window 800 points wide and an output of 1600 pixels the scale is 2, so x = 100
    // becomes 200.
    const float sx = static_cast<float>(outputWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(outputHeight_) / static_cast<float>(windowHeight_);
    return outputToPicture(x * sx, y * sy);
}

Vec2 SdlInputTranslator::touchToScreen(float x, float y) const {
    return outputToPicture(x * static_cast<float>(outputWidth_), y * static_cast<float>(outputHeight_));
}

Vec2 SdlInputTranslator::outputToPicture(float x, float y) const {
    // With a picture at y = 100 and 800 high, output y = 300 gives 100 + 800 - 300 = 600. A point
    // above the picture, y = 50, gives 850 and is clamped to 800.
    return {std::clamp(x - pictureX_, 0.0f, pictureW_), std::clamp(pictureY_ + pictureH_ - y, 0.0f, pictureH_)};
}

bool SdlInputTranslator::mouseButton(std::uint32_t which, int button, bool down, int x, int y) {
    Input* in = input_;
    if (!in || which == kTouchMouseId || button != kLeftButton) return false;
    const Vec2 p = windowToScreen(static_cast<float>(x), static_cast<float>(y));
    if (down) {
        if (holder_ != Holder::None) return false;
        holder_ = Holder::Mouse;
        in->pushPointerDown(p.x, p.y);
    } else {
        // A release counts only if the mouse made the press; one that follows focusLost, or a
        // press refused because a finger held the pointer, is dropped.
        if (holder_ != Holder::Mouse) return false;
        holder_ = Holder::None;
        in->pushPointerUp(p.x, p.y);
    }
    return true;
}

bool SdlInputTranslator::mouseMotion(std::uint32_t which, int x, int y) {
    Input* in = input_;
    // Motion passes with no button held too, so Input also sees hovering; only a finger holding
    // the pointer shuts it out.
    if (!in || which == kTouchMouseId || holder_ == Holder::Finger) return false;
    const Vec2 p = windowToScreen(static_cast<float>(x), static_cast<float>(y));
    in->pushPointerMove(p.x, p.y);
    return true;
}

bool SdlInputTranslator::finger(FingerPhase phase, std::int64_t touchId, std::int64_t fingerId, float x, float y) {
    Input* in = input_;
    if (!in) return false;
    const Vec2 p = touchToScreen(x, y);
    // Both ids must match, since a finger id is told apart only within its touch device.
    const bool primary = holder_ == Holder::Finger && touchId == touchId_ && fingerId == fingerId_;
    switch (phase) {
        case FingerPhase::Down:
            if (holder_ != Holder::None) return false; // only the first finger counts
            holder_ = Holder::Finger;
            touchId_ = touchId;
            fingerId_ = fingerId;
            in->pushPointerDown(p.x, p.y);
            return true;
        case FingerPhase::Move:
            if (!primary) return false;
            in->pushPointerMove(p.x, p.y);
            return true;
        case FingerPhase::Up:
            if (!primary) return false;
            // Fingers still down do not inherit the pointer: their moves and releases are not
            // primary. The next Down claims it.
            holder_ = Holder::None;
            in->pushPointerUp(p.x, p.y);
            return true;
    }
    return false;
}

bool SdlInputTranslator::key(std::int32_t keycode, bool down, bool repeat) {
    Input* in = input_;
    if (!in || repeat) return false;
    switch (keycode) {
        // Space and enter go by name, and that overload's result decides whether the key counted;
        // the other mapped keys always return true.
        case kKeySpace: return in->pushKey("space", down);
        case kKeyEscape:
        case kKeyBack: in->pushKey(Key::Escape, down); return true;
        case kKeyReturn:
        case kKeyKeypadEnter: return in->pushKey("enter", down);
        case kKeyUp: in->pushKey(Key::Up, down); return true;
        case kKeyDown: in->pushKey(Key::Down, down); return true;
        case kKeyLeft: in->pushKey(Key::Left, down); return true;
        case kKeyRight: in->pushKey(Key::Right, down); return true;
        case kKeyPause: in->pushKey(Key::Pause, down); return true;
        default: return false;
    }
}

void SdlInputTranslator::focusLost() {
    // With no holder, a late release or finger move from before the loss is ignored, so Input gets
    // no second release.
    holder_ = Holder::None;
    if (Input* in = input_) in->pushReleaseAll();
}

bool SdlInputTranslator::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return mouseButton(e.button.which, e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        case SDL_MOUSEMOTION: return mouseMotion(e.motion.which, e.motion.x, e.motion.y);
        case SDL_FINGERDOWN:
            return finger(FingerPhase::Down, e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
        case SDL_FINGERMOTION:
            return finger(FingerPhase::Move, e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
        case SDL_FINGERUP:
            return finger(FingerPhase::Up, e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
        case SDL_KEYDOWN:
        case SDL_KEYUP: return key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost();
            return false;
        // The same field means different things: a device index when a pad is added, an instance
        // id when it is removed. Both cases return false although they may push a connection
        // change to Input.
        case SDL_CONTROLLERDEVICEADDED: padAdded(e.cdevice.which); return false;
        case SDL_CONTROLLERDEVICEREMOVED: padRemoved(e.cdevice.which); return false;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: return padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        case SDL_CONTROLLERAXISMOTION: return padAxis(e.caxis.axis, e.caxis.value);
        default: return false;
    }
}

} // namespace engine
