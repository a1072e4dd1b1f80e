#pragma once

#include <optional>
#include <string_view>

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/core/SystemTable.h"
#include "platform/input/Input.h"
#include "platform/ui/ScreenFocus.h"
#include "platform/ui/ScreenPlacement.h"

namespace engine {

class Canvas;
class Engine;
class ScreenControl;

// Hands the primary pointer to the screen controls of the canvases, right after
// Input has sampled it (frame phase 2): a press goes to the control under the
// pointer on the topmost canvas (a graphic that is a press target stops the
// search; its nearest control, on it or above it, takes the press), moves go to
// the pressed control while the pointer is held, and the release tells it whether
// it came inside its rectangle. Handlers of clicks and changes therefore run in
// phase 2, before the frame's updates.
//
// Screen controls never swallow the pointer: Input still reports a press on a
// button to the play field. A press from a key or a gamepad (Input's virtual
// press) goes to no control; the arrows and Enter work the controls through
// the focus (ScreenFocus) instead.
//
// Input capture. While a canvas with `capturesInput` is up, or while code holds
// the block (setInputBlocked), all input belongs to that layer: controls of the
// canvases beneath it get no press, and inputBlocked() is true. The play field
// must respect it: components that act on the pointer or the keys read them
// through the play-field accessors below (or test ScreenInput::blocked()), which
// report nothing while input is blocked.
//
// The engine owns one (engine.system<ScreenInput>()); it comes after Input in the
// system table, so the pointer is settled when the controls see it. Main thread only.
class ScreenInput : public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::ScreenInput;

    explicit ScreenInput(Engine& engine);
    ~ScreenInput() override;
    ScreenInput(const ScreenInput&) = delete;
    ScreenInput& operator=(const ScreenInput&) = delete;

    // Whether input is taken by an overlay.
    bool inputBlocked() const;
    // The current engine's answer; false when there is no engine.
    static bool blocked();

    // A block held by code, independent of the canvases (counted: each true needs a false).
    void setInputBlocked(bool block);

    // Input as the play field sees it: Input's state, or nothing while input is blocked.
    bool playFieldPointerPressed() const;
    bool playFieldPointerHeld() const;
    bool playFieldPointerReleased() const;
    bool playFieldKeyPressed(Key key) const;
    bool playFieldKeyReleased(Key key) const;

    // Where to press the control named `path` (scripted taps): the centre of its
    // rectangle in screen pixels (y up). `path` is the control's object name,
    // optionally after the names of objects above it, nearest last ("Pause/BackMenu":
    // a BackMenu with an object named Pause somewhere above it). Only a control that
    // is shown, enabled and interactable on a canvas that takes presses, and that a
    // press at that point would reach, counts. Empty when there is none.
    std::optional<Vec2> controlCentre(std::string_view path) const;

    // The control holding the current press, if any.
    ScreenControl* pressedControl() const { return pressed_.get(); }
    // The keyboard and gamepad focus on the controls.
    const ScreenFocus& focus() const { return focus_; }

    void sampleInput() override;

private:
    struct Hit {
        ScreenControl* control = nullptr;
        Canvas* canvas = nullptr;
        ScreenBox box;
    };
    Hit controlAt(Vec2 screen) const;
    // The pressed control's rectangle now; false when it is gone from its canvas.
    bool currentBox(ScreenBox& box) const;
    Vec2 toCanvas(const Canvas& canvas, Vec2 screen) const;

    Engine& engine_;
    Ref<ScreenControl> pressed_;
    Ref<Canvas> pressedCanvas_;
    int blocks_ = 0;
    ScreenFocus focus_;
};

} // namespace engine
