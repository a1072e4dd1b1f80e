/*
 * Registers the switch's template fields at start-up, turns a click into a change of state, and
 * draws the track and knob from that state. A release goes from pointerUp() to setIsOn(), which
 * stores the state before it tells the named operation and then the handler. Drawing only reads
 * the state, so it needs no call order.
 */
#include "platform/ui/Switch.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Guarded.h"

namespace engine {

// The header makes this struct a friend so that it can take the address of the private `on_`.
struct SwitchFields {
    static bool define() {
        return ComponentRegistry::define<Switch>("Switch")
            .field("isOn", &Switch::on_)
            .field("interactable", &ScreenControl::interactable)
            .field("onValueChanged", &Switch::onValueChangedOperation)
            .field("onColor", &Switch::onColor)
            .field("offColor", &Switch::offColor)
            .field("knobColor", &Switch::knobColor)
            .field("pressedTint", &ScreenControl::pressedTint)
            .field("disabledTint", &ScreenControl::disabledTint);
    }
};

namespace {
const bool registered = SwitchFields::define();
} // namespace

void Switch::setIsOn(bool on) {
    if (on == on_) return;
    on_ = on;
    // Both are copied first, so a callback may replace or clear either member while it runs.
    const OperationCall call = onValueChangedOperation;
    const auto handler = onValueChanged;
    if (!call.empty()) call.fire("Switch \"" + object().name() + "\" onValueChanged");
    if (handler) runGuarded("switch change", [&] { handler(on); });
}

void Switch::pointerUp(Vec2 canvasPoint, const ScreenBox& box, bool inside) {
    // Taken before the base class handles the release, so that nothing it does to `pressed_`
    // changes the decision below.
    const bool wasPressed = pressed_;
    ScreenControl::pointerUp(canvasPoint, box, inside);
    if (wasPressed && inside && interactable) setIsOn(!on_);
}

void Switch::drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2) {
    if (box.w <= 0 || box.h <= 0) return;
    // The track is as tall as the box, at most half as tall as it is wide.
    const float h = std::min(box.h, box.w * 0.5f);
    // Centres the track: a box 100 wide and 80 tall gives h = 50 and a top offset of 15.
    const PixelRect track{box.x, box.y + (box.h - h) * 0.5f, box.w, h};
    const Color trackColor = RenderContext::multiply(RenderContext::multiply(on_ ? onColor : offColor, color), tint);
    context.fillRoundedRect(track, h * 0.5f, trackColor);
    const float r = h * 0.5f - std::max(2.0f, h * 0.08f);
    // The knob shares its centre with the rounded end: at x = 0, w = 100, h = 50 it sits at 75
    // when on and 25 when off.
    const float cx = on_ ? track.x + track.w - h * 0.5f : track.x + h * 0.5f;
    const Vec2 centre{cx, track.y + h * 0.5f};
    context.fillCircle(centre + Vec2{0, h * 0.04f}, r, RenderContext::multiply(Color{0, 0, 0, 0.18f}, tint));
    context.fillCircle(centre, r, RenderContext::multiply(knobColor, tint));
}

} // namespace engine
