#pragma once

#include "platform/core/Color.h"
#include "platform/ui/ScreenGraphic.h"
#include "platform/ui/ScreenPlacement.h"

namespace engine {

// A screen element the player presses: a button, an on/off switch or a slider.
// ScreenInput hands it the primary pointer: a press that lands on it (on its own
// rectangle or on a graphic of its children), the moves while held, and the
// release, with whether the release came inside its rectangle. While pressed its
// element and children draw with `pressedTint`, while not interactable with
// `disabledTint`.
class ScreenControl : public ScreenGraphic {
public:
    bool interactable = true;
    Color pressedTint{0.75f, 0.75f, 0.75f, 1.0f};
    Color disabledTint{1.0f, 1.0f, 1.0f, 0.5f};

    bool pressed() const { return pressed_; }
    // The tint its state adds to the element and its children.
    Color stateTint() const;

    virtual void pointerDown(Vec2 canvasPoint, const ScreenBox& box);
    virtual void pointerMove(Vec2 canvasPoint, const ScreenBox& box);
    virtual void pointerUp(Vec2 canvasPoint, const ScreenBox& box, bool inside);
    // The press ends without a release (the element went away, input was taken).
    void cancelPress() { pressed_ = false; }

    // Controls draw nothing of their own unless they say so.
    void drawScreen(RenderContext&, const PixelRect&, Color, Vec2) override {}
    void onDisable() override { pressed_ = false; }

protected:
    bool pressed_ = false;
};

} // namespace engine
