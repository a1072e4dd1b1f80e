/*
 * Keeps a number within a range and lets the pointer drag it along a drawn track. Pointer calls
 * become a fraction of the box width, which setValue limits, stores and reports to the handlers.
 * Drawing goes the other way, from the value through normalizedValue to the fill and the handle.
 * The code relies on min_ never exceeding max_, which awake and setRange establish.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Guarded.h"

namespace engine {

// These fields write min_, max_ and value_ directly, without the checks of setRange and setValue,
// so awake has to put them in order.
struct SliderFields {
    static bool define() {
        return ComponentRegistry::define<Slider>("Slider")
            .field("minValue", &Slider::min_)
            .field("maxValue", &Slider::max_)
            .field("value", &Slider::value_)
            .field("wholeNumbers", &Slider::wholeNumbers)
            .field("interactable", &ScreenControl::interactable)
            .field("onValueChanged", &Slider::onValueChangedOperation)
            .field("trackColor", &Slider::trackColor)
            .field("fillColor", &Slider::fillColor)
            .field("handleColor", &Slider::handleColor)
            .field("showHandle", &Slider::showHandle)
            .field("pressedTint", &ScreenControl::pressedTint)
            .field("disabledTint", &ScreenControl::disabledTint);
    }
};

namespace {
const bool registered = SliderFields::define();
} // namespace

float Slider::clampToRange(float v) const {
    // NaN would pass through the clamp unchanged, so values that are not finite become the
    // minimum.
    if (!std::isfinite(v)) v = min_;
    v = std::clamp(v, min_, max_);
    if (wholeNumbers) {
        const float lo = std::ceil(min_), hi = std::floor(max_);
        // Rounding can leave the range, so the result is limited to the whole numbers inside it:
        // in 0.5 to 3.5, 3.5 rounds to 4 and comes back to 3. A range such as 0.2 to 0.8 holds no
        // whole number, and the value stays fractional.
        if (lo <= hi) v = std::clamp(std::round(v), lo, hi);
    }
    return v;
}

void Slider::setValue(float v) {
    const float next = clampToRange(v);
    // An unchanged value tells nobody, so a drag within one whole step is silent and a handler
    // setting the same value again does not loop.
    if (next == value_) return;
    value_ = next;
    // Both are copied before either runs, so a handler that replaces them affects later changes,
    // not this one. The new value is already stored by then.
    const OperationCall call = onValueChangedOperation;
    const auto handler = onValueChanged;
    if (!call.empty()) call.fire("Slider \"" + object().name() + "\" onValueChanged");
    if (handler) runGuarded("slider change", [&] { handler(next); });
}

void Slider::setRange(float minValue, float maxValue) {
    if (!std::isfinite(minValue)) minValue = 0;
    if (!std::isfinite(maxValue)) maxValue = minValue;
    if (maxValue < minValue) std::swap(minValue, maxValue);
    min_ = minValue;
    max_ = maxValue;
    // Fits the old value to the new range and notifies only if it had to move: 15 in a range of 0
    // to 10 becomes 10.
    setValue(value_);
}

// A range of zero width counts as empty, which also avoids dividing by zero.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::awake() {
    // A template may give the range backwards or a value outside it.
    if (!std::isfinite(min_)) min_ = 0;
    if (!std::isfinite(max_)) max_ = min_;
    if (max_ < min_) std::swap(min_, max_);
    // Assigned directly rather than through setValue, so waking up fires no handlers.
    value_ = clampToRange(value_);
}

void Slider::followPointer(Vec2 canvasPoint, const ScreenBox& box) {
    if (!interactable || box.w <= 0) return;
    // For a box at 100, 200 wide, a pointer at 150 gives t = 0.25, which is 2.5 in a range of 0 to
    // 10, or 3 with whole numbers. Beyond the ends the value stays at the limit.
    const float t = std::clamp((canvasPoint.x - box.x) / box.w, 0.0f, 1.0f);
    setValue(min_ + t * (max_ - min_));
}

void Slider::pointerDown(Vec2 canvasPoint, const ScreenBox& box) {
    ScreenControl::pointerDown(canvasPoint, box);
    // The value jumps to the pressed point at once, without waiting for a move.
    followPointer(canvasPoint, box);
}

void Slider::pointerMove(Vec2 canvasPoint, const ScreenBox& box) {
    if (pressed_) followPointer(canvasPoint, box);
}

void Slider::drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2) {
    if (box.w <= 0 || box.h <= 0) return;
    // Limited by the width too, so the handle's diameter fits the box and the clamp of its centre
    // below keeps its bounds in order.
    const float h = std::min(box.h, box.w);
    const float trackH = showHandle ? h * 0.45f : h;
    const PixelRect track{box.x, box.y + (box.h - trackH) * 0.5f, box.w, trackH};
    const Color t = RenderContext::multiply(color, tint);
    context.fillRoundedRect(track, trackH * 0.5f, RenderContext::multiply(trackColor, t));
    const float fillW = track.w * normalizedValue();
    if (fillW > 0.5f) {
        // A fill narrower than the track's rounding keeps the track's height.
        context.fillRoundedRect({track.x, track.y, std::max(fillW, std::min(trackH, track.w)), trackH}, trackH * 0.5f,
                                RenderContext::multiply(fillColor, t));
    }
    if (showHandle) {
        const float r = h * 0.5f;
        // Keeps the whole handle inside the box: with width 200 and radius 20 its centre runs from
        // 20 to 180, while the fill still spans 0 to 200.
        const float cx = std::clamp(track.x + fillW, box.x + r, box.x + box.w - r);
        const Vec2 centre{cx, box.y + box.h * 0.5f};
        // The shadow goes first, slightly lower since y grows downwards here, so that the handle
        // covers all but its edge.
        context.fillCircle(centre + Vec2{0, h * 0.05f}, r, RenderContext::multiply(Color{0, 0, 0, 0.18f}, t));
        context.fillCircle(centre, r, RenderContext::multiply(handleColor, t));
    }
}

} // namespace engine
