/*
 * Turns a release inside the box that ends a press into a click, which is counted before the named
 * operation and then the handler run.
 */
#include "platform/ui/Button.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Guarded.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<Button>("Button")
                            .field("interactable", &ScreenControl::interactable)
                            .field("onClick", &Button::onClickOperation)
                            .field("pressedTint", &ScreenControl::pressedTint)
                            .field("disabledTint", &ScreenControl::disabledTint);
} // namespace

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    ++clicks_;
    // Copies: a handler may replace either, or close the screen the button is on.
    const OperationCall call = onClickOperation;
    const auto handler = onClick;
    if (!call.empty()) call.fire("Button \"" + object().name() + "\" onClick");
    if (handler) runGuarded("button click", handler);
}

void Button::pointerUp(Vec2 canvasPoint, const ScreenBox& box, bool inside) {
    // Read before the base call, which clears pressed_; read after it, the flag would be false and
    // no release would click. Handlers therefore run with the button already unpressed.
    const bool wasPressed = pressed_;
    ScreenControl::pointerUp(canvasPoint, box, inside);
    if (wasPressed && inside) click();
}

} // namespace engine
