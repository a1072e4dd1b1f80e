#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class Input;

// Turns the window's SDL events into the engine's input events: the left mouse
// button or the first finger is the primary pointer, space is space (and a
// press), escape and the phone's back key are escape, the arrows and Enter move
// and press the focus on screen buttons. Game controllers are opened as they
// are plugged in and closed as they are pulled out; their buttons and left stick
// go to Input as gamepad input. Mouse events that SDL makes up from a
// touch are dropped so a touch counts once. Window coordinates (points, origin
// top left) become renderer output pixels (HiDPI), origin bottom left, y up.
//
// The steps below handle() take the event's fields, so they can be driven
// without SDL; the constants mirror SDL's values.
class SdlInputTranslator {
public:
    static constexpr std::uint32_t kTouchMouseId = 0xFFFFFFFFu;     // SDL_TOUCH_MOUSEID
    static constexpr int kLeftButton = 1;                           // SDL_BUTTON_LEFT
    static constexpr std::int32_t kKeySpace = ' ';                  // SDLK_SPACE
    static constexpr std::int32_t kKeyEscape = 0x1B;                // SDLK_ESCAPE
    static constexpr std::int32_t kKeyBack = (1 << 30) | 270;       // SDLK_AC_BACK
    static constexpr std::int32_t kKeyReturn = '\r';                // SDLK_RETURN
    static constexpr std::int32_t kKeyKeypadEnter = (1 << 30) | 88; // SDLK_KP_ENTER
    static constexpr std::int32_t kKeyRight = (1 << 30) | 79;       // SDLK_RIGHT
    static constexpr std::int32_t kKeyLeft = (1 << 30) | 80;        // SDLK_LEFT
    static constexpr std::int32_t kKeyDown = (1 << 30) | 81;        // SDLK_DOWN
    static constexpr std::int32_t kKeyUp = (1 << 30) | 82;          // SDLK_UP
    static constexpr std::int32_t kKeyPause = (1 << 30) | 72;       // SDLK_PAUSE
    enum class FingerPhase { Down, Move, Up };

    explicit SdlInputTranslator(Input& input);
    ~SdlInputTranslator();
    SdlInputTranslator(const SdlInputTranslator&) = delete;
    SdlInputTranslator& operator=(const SdlInputTranslator&) = delete;

    // The window's size in points and the renderer's output in pixels; the output
    // size also becomes the input's screen size. Call when either may change.
    void setSizes(int windowWidth, int windowHeight, int outputWidth, int outputHeight);
    void syncSizes(SDL_Window* window, SDL_Renderer* renderer);
    // The game's picture inside the output (pixels, origin top left) when it is
    // letterboxed; positions are then pixels of the picture (outside it clamped to
    // its edge), and the picture's size is the input's screen size. setSizes
    // resets it to the whole output.
    void setPicture(float x, float y, float width, float height);

    // True if the event was input that reached the engine.
    bool handle(const SDL_Event& event);

    bool mouseButton(std::uint32_t which, int button, bool down, int x, int y);
    bool mouseMotion(std::uint32_t which, int x, int y);
    // x and y normalised to the window, 0..1 from the top left.
    bool finger(FingerPhase phase, std::int64_t touchId, std::int64_t fingerId, float x, float y);
    bool key(std::int32_t keycode, bool down, bool repeat);
    // The window lost focus: what is held is let go, as its release may never come.
    void focusLost();
    // A game controller's button (SDL_GameControllerButton) or axis (SDL_GameControllerAxis, -32768..32767).
    bool padButton(int button, bool down);
    bool padAxis(int axis, int value);

    // Whether the mouse button or a finger holds the primary pointer down.
    bool pointerHeld() const { return holder_ != Holder::None; }

    Vec2 windowToScreen(float x, float y) const;
    Vec2 touchToScreen(float x, float y) const;
    // Output pixels (origin top left) as screen pixels of the picture (origin bottom left).
    Vec2 outputToPicture(float x, float y) const;

private:
    enum class Holder { None, Mouse, Finger };

    Input* input_; // the engine's, which outlives the window that feeds it
    int windowWidth_ = 1, windowHeight_ = 1;
    int outputWidth_ = 1, outputHeight_ = 1;
    float pictureX_ = 0, pictureY_ = 0, pictureW_ = 1, pictureH_ = 1;
    Holder holder_ = Holder::None;
    std::int64_t touchId_ = 0, fingerId_ = 0;
    std::vector<void*> pads_; // open SDL_GameController handles
    bool leftTrigger_ = false, rightTrigger_ = false;
    void padAdded(int deviceIndex);
    void padRemoved(std::int32_t instanceId);
};

} // namespace engine
