/*
 * Keeps the press as one flag and derives the tint from it and interactable.
 */
#include "platform/ui/ScreenControl.h"

namespace engine {

Color ScreenControl::stateTint() const {
    // Tested first, so a control disabled while pressed shows disabledTint.
    if (!interactable) return disabledTint;
    if (pressed_) return pressedTint;
    return Color::white();
}

void ScreenControl::pointerDown(Vec2, const ScreenBox&) { pressed_ = true; }

void ScreenControl::pointerMove(Vec2, const ScreenBox&) {}

void ScreenControl::pointerUp(Vec2, const ScreenBox&, bool) { pressed_ = false; }

} // namespace engine
