/*
 * Turns raw pointer, key, gamepad and script events into the state the game reads for a frame. The
 * push calls translate device input into entries on one queue, while stick flags, the pad count
 * and the screen size change at once. sampleInput then replays the queue in order against the
 * pointer and the keys. Space, Enter and pad presses share the pointer with the mouse: whichever
 * takes it first keeps it until released, and a count tracks overlapping virtual presses. The
 * screen size has to be set before positions are derived from it, as script events are scaled when
 * they are pushed.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <utility>

#include "platform/core/Guarded.h"
#include "platform/input/InputScript.h"

namespace engine {

void Input::setScreenSize(int width, int height) {
    // A zero or negative size becomes 1, so the width and height stay positive.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void Input::pushPointerDown(float x, float y) { queue_.push_back({Raw::Kind::Down, {x, y}}); }
void Input::pushPointerMove(float x, float y) { queue_.push_back({Raw::Kind::Move, {x, y}}); }
void Input::pushPointerUp(float x, float y) { queue_.push_back({Raw::Kind::Up, {x, y}}); }
// The false marks the event as having no position, so pointerPosition_ keeps its last value.
// sampleInput also takes that mark as the order to end a virtual or claimed press.
void Input::pushPointerUp() { queue_.push_back({Raw::Kind::Up, {}, false}); }

void Input::pushKey(Key key, bool down) {
    queue_.push_back({down ? Raw::Kind::KeyDown : Raw::Kind::KeyUp, {}, false, key});
}

bool Input::pushKey(std::string_view name, bool down) {
    // Only plain keys belong here. Space and Enter also act as presses, so they are handled before
    // the table is searched.
    static constexpr std::pair<std::string_view, Key> kNamed[] = {
        {"escape", Key::Escape}, {"back", Key::Escape}, {"up", Key::Up},       {"down", Key::Down},
        {"left", Key::Left},     {"right", Key::Right}, {"pause", Key::Pause},
    };
    if (name == "space") {
        // Space is the press of a keyboard player, and the key the tweened flippers read.
        pushKey(Key::Space, down);
        pushPress(down, false);
        return true;
    }
    // No Key::Enter is queued here: sampleInput sets that key only if the focus router claims the
    // press. Otherwise Enter presses the play field.
    if (name == "enter") {
        pushPress(down, true);
        return true;
    }
    for (const auto& [word, key] : kNamed) {
        if (name == word) {
            pushKey(key, down);
            return true;
        }
    }
    return false;
}

Vec2 Input::pressPosition() const {
    // On a 540 by 960 screen this is (270, 336), measured from the bottom left.
    return {0.5f * static_cast<float>(screenWidth_), 0.35f * static_cast<float>(screenHeight_)};
}

void Input::pushPress(bool down, bool claimable) {
    // The event is marked as having no position because the landing point is worked out when it is
    // sampled, with the screen size of that moment.
    Raw raw{down ? Raw::Kind::PressDown : Raw::Kind::PressUp, {}, false};
    raw.claimable = claimable;
    queue_.push_back(raw);
}

void Input::pushPadButton(PadButton button, bool down) {
    switch (button) {
        case PadButton::A: pushPress(down, true); break;
        // A trigger presses the play field like space, but it sets no key and cannot be claimed by
        // a focused button.
        case PadButton::LeftTrigger:
        case PadButton::RightTrigger: pushPress(down, false); break;
        case PadButton::B: pushKey(Key::Escape, down); break;
        case PadButton::Start: pushKey(Key::Pause, down); break;
        case PadButton::DpadUp: pushKey(Key::Up, down); break;
        case PadButton::DpadDown: pushKey(Key::Down, down); break;
        case PadButton::DpadLeft: pushKey(Key::Left, down); break;
        case PadButton::DpadRight: pushKey(Key::Right, down); break;
        case PadButton::X:
        case PadButton::Y:
        case PadButton::Back: break;
    }
}

void Input::stickKey(Key key, bool& held, bool push) {
    // An axis reports many values during one push, and only a change of state may queue a key
    // event.
    if (push == held) return;
    held = push;
    pushKey(key, push);
}

// The gap between the two limits stops a stick resting near one of them from flickering. Moving
// 0.6, 0.4, 0.2 on LeftX presses Right at 0.6, keeps it at 0.4 because 0.4 is still above 0.3, and
// releases it at 0.2. A first push of 0.4 presses nothing.
void Input::pushPadAxis(PadAxis axis, float value) {
    // A push past kStickOn holds the arrow; it lets go once back under kStickOff.
    auto side = [](float v, bool held) { return held ? v > kStickOff : v > kStickOn; };
    if (axis == PadAxis::LeftX) {
        stickKey(Key::Right, stickRight_, side(value, stickRight_));
        stickKey(Key::Left, stickLeft_, side(-value, stickLeft_));
    } else {
        stickKey(Key::Down, stickDown_, side(value, stickDown_));
        stickKey(Key::Up, stickUp_, side(-value, stickUp_));
    }
}

void Input::pushPadConnected(bool connected) {
    if (connected) {
        ++pads_;
        return;
    }
    // A removal that was never matched by an addition leaves the count at 0.
    pads_ = std::max(0, pads_ - 1);
    // Whatever the pad held is let go, as its releases will never come.
    pushPadAxis(PadAxis::LeftX, 0);
    pushPadAxis(PadAxis::LeftY, 0);
    pushReleaseAll();
}

void Input::pushScriptEvent(const ScriptEvent& event) {
    // Script positions are fractions of the screen: x 0.5 on a width of 540 becomes 270. A
    // pad-axis event also carries its value in event.x, but passes it on unscaled.
    const float x = event.x * static_cast<float>(screenWidth_);
    const float y = event.y * static_cast<float>(screenHeight_);
    switch (event.kind) {
        case ScriptEvent::Kind::Down: pushPointerDown(x, y); break;
        case ScriptEvent::Kind::Move: pushPointerMove(x, y); break;
        case ScriptEvent::Kind::Up: pushPointerUp(); break;
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp: pushKey(event.key, event.kind == ScriptEvent::Kind::KeyDown); break;
        case ScriptEvent::Kind::PadDown:
        case ScriptEvent::Kind::PadUp: pushPadButton(event.padButton, event.kind == ScriptEvent::Kind::PadDown); break;
        case ScriptEvent::Kind::PadAxis: pushPadAxis(event.padAxis, event.x); break;
        case ScriptEvent::Kind::PadAdded:
        case ScriptEvent::Kind::PadRemoved: pushPadConnected(event.kind == ScriptEvent::Kind::PadAdded); break;
        case ScriptEvent::Kind::AppPause:
        case ScriptEvent::Kind::AppResume:
        case ScriptEvent::Kind::Tap: break; // the driver turns a tap into a press and a release
        default: break;
    }
}

void Input::pushReleaseAll() {
    pushPointerUp();
    // Releases are queued for all keys, held or not, since keyUp ignores a key that is not held.
    for (int k = 0; k < kKeyCount; ++k) pushKey(static_cast<Key>(k), false);
    // With the flags cleared, a stick that is still pushed past kStickOn presses its arrow again
    // at its next report.
    stickUp_ = stickDown_ = stickLeft_ = stickRight_ = false;
}

void Input::sampleInput() {
    // The pressed and released marks last for one sample, so they are cleared even when no event
    // is waiting. The held states carry over.
    pointerPressed_ = pointerReleased_ = false;
    for (auto& k : keys_) k.pressed = k.released = false;
    if (queue_.empty()) return;

    // The queue is emptied before any callback runs, so events pushed by the focus router or a tap
    // handler wait for the next sample and do not disturb this loop.
    auto events = std::move(queue_);
    queue_.clear();
    std::vector<Vec2> presses;
    for (const Raw& e : events) {
        if (e.hasPosition) pointerPosition_ = e.position;
        auto keyDown = [&](Key key) {
            KeyState& k = keys_[index(key)];
            // Repeated downs of a held key are ignored, so key repeat gives no second press. A
            // down and an up in one sample leave pressed and released both set and held false.
            if (!k.held) k.held = k.pressed = true;
        };
        auto keyUp = [&](Key key) {
            KeyState& k = keys_[index(key)];
            if (k.held) {
                k.held = false;
                k.released = true;
            }
        };
        switch (e.kind) {
            case Raw::Kind::Down:
                if (!pointerHeld_) {
                    pointerHeld_ = true;
                    pointerPressed_ = true;
                    pointerVirtual_ = false;
                    // Only real pointer presses are collected, so virtual ones never reach the tap
                    // handler.
                    presses.push_back(e.position);
                }
                break;
            case Raw::Kind::Move: break;
            case Raw::Kind::Up:
                // A release with no position (focus lost) lets go of a key or pad press too.
                if (pointerHeld_ && (!pointerVirtual_ || !e.hasPosition)) {
                    pointerHeld_ = false;
                    pointerReleased_ = true;
                    // Space and a trigger may both be counted here. Dropping the count to 0 makes
                    // their later releases harmless.
                    pressHolds_ = 0;
                }
                if (!e.hasPosition && pressClaimed_) {
                    pressClaimed_ = false;
                    keyUp(Key::Enter);
                }
                break;
            case Raw::Kind::PressDown:
                if (pointerHeld_ && !pointerVirtual_) break; // the mouse holds the pointer
                if (pressClaimed_) break;
                // The router is asked only when no virtual press is down, so a press cannot be
                // claimed while another holds the play field.
                if (e.claimable && pressHolds_ == 0 && focusRouter_ && focusRouter_()) {
                    pressClaimed_ = true;
                    keyDown(Key::Enter);
                    break;
                }
                // The first press takes the pointer and further ones are only counted. With space
                // and then a trigger down the count is 2; letting go of space leaves 1 and the
                // pointer held, and letting go of the trigger releases it.
                if (++pressHolds_ == 1) {
                    pointerHeld_ = pointerPressed_ = pointerVirtual_ = true;
                    pointerPosition_ = pressPosition();
                }
                break;
            case Raw::Kind::PressUp:
                if (pressClaimed_) {
                    pressClaimed_ = false;
                    keyUp(Key::Enter);
                    break;
                }
                // A press that was ignored because the mouse held the pointer was never counted,
                // so its release finds 0 and changes nothing.
                if (pressHolds_ > 0 && --pressHolds_ == 0 && pointerHeld_ && pointerVirtual_) {
                    pointerHeld_ = false;
                    pointerReleased_ = true;
                }
                break;
            case Raw::Kind::KeyDown: keyDown(e.key); break;
            case Raw::Kind::KeyUp: keyUp(e.key); break;
        }
    }
    // Taps go out once the frame's state is settled, so a handler reads it whole.
    if (tapHandler_ && !presses.empty()) {
        const auto handler = tapHandler_; // a handler may replace itself
        for (Vec2 p : presses) runGuarded("tap", [&] { handler(p); });
    }
}

} // namespace engine
