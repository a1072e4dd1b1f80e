#pragma once

#include <functional>

#include "platform/core/OperationCall.h"
#include "platform/ui/ScreenControl.h"

namespace engine {

// A horizontal slider: a track, the part up to the value filled, and a handle.
// Its value always lies in [minValue, maxValue] (rounded to whole numbers when
// `wholeNumbers`): setting a value outside the range clamps it. Pressing or
// dragging along the track moves the value under the pointer. The change handler
// runs only when the value changes.
class Slider : public ScreenControl {
public:
    bool wholeNumbers = false;
    Color trackColor{0.0f, 0.0f, 0.0f, 0.25f};
    Color fillColor{1.0f, 0.78f, 0.25f, 1.0f};
    Color handleColor = Color::white();
    bool showHandle = true;

    // Runs with the new value whenever the value changes (guarded).
    std::function<void(float)> onValueChanged;
    // A named operation called on the same changes, before `onValueChanged`; it
    // reads the new value with value() (a template's "onValueChanged").
    OperationCall onValueChangedOperation;

    float value() const { return value_; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // Clamps into the range; runs the handler when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = clampToRange(v); }
    // A range given the wrong way round is turned over; the value is clamped into it.
    void setRange(float minValue, float maxValue);
    // The value's place in the range, 0..1.
    float normalizedValue() const;

    void awake() override;
    void pointerDown(Vec2 canvasPoint, const ScreenBox& box) override;
    void pointerMove(Vec2 canvasPoint, const ScreenBox& box) override;
    void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) override;

private:
    friend struct SliderFields;
    float clampToRange(float v) const;
    void followPointer(Vec2 canvasPoint, const ScreenBox& box);

    float min_ = 0; // written by templates as "minValue", "maxValue" and "value"
    float max_ = 1;
    float value_ = 0;
};

} // namespace engine
