/*
 * Registers the button type with its template fields during static initialization, and turns a
 * press released inside the button into a click.
 */
#include "platform/Button.h"

#include "platform/ComponentRegistry.h"
#include "platform/Guarded.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<Button>("Button")
                            .field("interactable", &ScreenControl::interactable)
                            .field("pressedTint", &ScreenControl::pressedTint)
                            .field("disabledTint", &ScreenControl::disabledTint);
} // namespace

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Counted even when no handler is set.
    ++clicks_;
    if (onClick) {
        const auto handler = onClick; // a handler may replace itself
        runGuarded("button click", handler);
    }
}

void Button::pointerUp(Vec2 canvasPoint, const ScreenBox& box, bool inside) {
    // Read before the base call, which may change the pressed state that decides whether this is a
    // click.
    const bool wasPressed = pressed_;
    ScreenControl::pointerUp(canvasPoint, box, inside);
    if (wasPressed && inside) click();
}

} // namespace engine
