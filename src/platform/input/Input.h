#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/SystemTable.h"

namespace engine {

struct ScriptEvent;

// The keys the game reads. Escape is also the phone's back key.
enum class Key { Space, Escape };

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
    // "space", "escape" or "back" (= escape); false for any other name.
    bool pushKey(std::string_view name, bool down);
    // A pointer or key line of a headless input script (viewport units to pixels).
    void pushScriptEvent(const ScriptEvent& event);
    // Lets go of everything held (the window lost focus): releases show next frame.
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
        enum class Kind { Down, Move, Up, KeyDown, KeyUp } kind;
        Vec2 position;
        bool hasPosition = true;
        Key key = Key::Space;
    };
    static constexpr int kKeyCount = 2;
    static int index(Key key) { return static_cast<int>(key); }

    std::vector<Raw> queue_;
    bool pointerPressed_ = false, pointerHeld_ = false, pointerReleased_ = false;
    Vec2 pointerPosition_{};
    KeyState keys_[kKeyCount];
    bool multiTouch_ = true;
    int screenWidth_ = 540;
    int screenHeight_ = 960;
    std::function<void(Vec2)> tapHandler_;
};

} // namespace engine
