#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/SystemTable.h"

namespace engine {

struct ScriptEvent;

// The keys the game reads. Escape is also the phone's back key. The arrows and
// Enter move and press the focus on screen buttons (ScreenFocus); Pause is a
// gamepad's Start. A gamepad's d-pad and left stick are the arrows, its B button
// is Escape.
enum class Key { Space, Escape, Up, Down, Left, Right, Enter, Pause };

// A gamepad's controls, as the game reads them (SDL's game-controller layout).
enum class PadButton { A, B, X, Y, Start, Back, DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger, RightTrigger };
enum class PadAxis { LeftX, LeftY };

// What the player does, as the game reads it during a frame: the primary
// pointer (left mouse button or the first finger) and the keys, each pressed
// this frame, held, or released this frame. The drivers push raw events at any
// time; they are queued and applied in order when input is sampled (phase 2 of
// the frame), so a press and a release that arrive in the same frame both show
// in that frame. Screen positions are pixels with the origin at the bottom left
// and y up.
//
// The engine owns one (engine.system<Input>()). Everything here belongs to the
// main thread: drivers push events between frames or from the frame's own code.
class Input : public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Input;

    // The primary pointer.
    bool pointerPressed() const { return pointerPressed_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerReleased() const { return pointerReleased_; }
    Vec2 pointerPosition() const { return pointerPosition_; }
    // Whether the held or last press came from a key or a gamepad rather than a
    // mouse or a finger: such a press is on the play field (at pressPosition())
    // and never on a screen control or a collider under it.
    bool pointerVirtual() const { return pointerVirtual_; }
    // Where a key or gamepad press lands: the middle of the play field's lower part.
    Vec2 pressPosition() const;

    bool keyPressed(Key key) const { return keys_[index(key)].pressed; }
    bool keyHeld(Key key) const { return keys_[index(key)].held; }
    bool keyReleased(Key key) const { return keys_[index(key)].released; }

    // Whether the game takes more than one finger at a time. The primary pointer
    // follows the first finger either way; the game reads no other finger.
    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }

    // The drawing surface in pixels (the renderer's output, not the window's points).
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // Raw events from the drivers, in screen pixels.
    void pushPointerDown(float x, float y);
    void pushPointerMove(float x, float y);
    void pushPointerUp(float x, float y);
    void pushPointerUp(); // where the pointer last was
    void pushKey(Key key, bool down);
    // "space", "escape", "back" (= escape), "up", "down", "left", "right", "enter"
    // or "pause"; false for any other name.
    bool pushKey(std::string_view name, bool down);
    // A press that is not a pointer: space, Enter, a gamepad's A or a trigger.
    // A `claimable` press (Enter, A) goes to the focused screen button instead
    // when the focus router says so, as the Enter key.
    void pushPress(bool down, bool claimable);
    void setFocusRouter(std::function<bool()> router) { focusRouter_ = std::move(router); }

    // A gamepad's buttons and its left stick (-1..1, y down as SDL reports it).
    void pushPadButton(PadButton button, bool down);
    void pushPadAxis(PadAxis axis, float value);
    // A gamepad was plugged in or pulled out; pulling it out lets go of what it held.
    void pushPadConnected(bool connected);
    int padsConnected() const { return pads_; }
    // A pointer or key line of an input script, headless or windowed (viewport units to pixels).
    void pushScriptEvent(const ScriptEvent& event);
    // Lets go of everything held (the window lost focus): releases show next frame.
    // "gamepad" names and lines of a script (pad-down, pad-up, pad-axis,
    // pad-added, pad-removed) go through the same calls as a real pad.
    void pushReleaseAll();

    // Called (guarded) with the screen position of every press as it is sampled;
    // the physics layer uses it to send taps to the colliders under the pointer.
    void setTapHandler(std::function<void(Vec2 screenPosition)> handler) { tapHandler_ = std::move(handler); }

    void sampleInput() override;

private:
    struct KeyState {
        bool pressed = false, held = false, released = false;
    };
    struct Raw {
        enum class Kind { Down, Move, Up, KeyDown, KeyUp, PressDown, PressUp } kind;
        Vec2 position;
        bool hasPosition = true;
        Key key = Key::Space;
        bool claimable = false;
    };
    static constexpr int kKeyCount = 8;
    // Stick deflection that counts as a push, and the one it must fall back under.
    static constexpr float kStickOn = 0.5f;
    static constexpr float kStickOff = 0.3f;
    void stickKey(Key key, bool& held, bool push);
    static int index(Key key) { return static_cast<int>(key); }

    std::vector<Raw> queue_;
    bool pointerPressed_ = false, pointerHeld_ = false, pointerReleased_ = false;
    Vec2 pointerPosition_{};
    bool pointerVirtual_ = false;
    bool pressClaimed_ = false; // the held virtual press went to the focus as Enter
    int pressHolds_ = 0;        // virtual presses held down (space and a trigger at once)
    KeyState keys_[kKeyCount];
    std::function<bool()> focusRouter_;
    int pads_ = 0;
    bool stickUp_ = false, stickDown_ = false, stickLeft_ = false, stickRight_ = false;
    bool multiTouch_ = true;
    int screenWidth_ = 540;
    int screenHeight_ = 960;
    std::function<void(Vec2)> tapHandler_;
};

} // namespace engine
