#pragma once

#include <functional>

#include "platform/core/OperationCall.h"
#include "platform/ui/ScreenControl.h"

namespace engine {

// An on/off switch: a rounded track with a knob at the "on" or "off" end. A click
// (press and release inside) turns it over. Its change handler runs only when the
// shown state changes: setting it to the state it already shows runs nothing.
class Switch : public ScreenControl {
public:
    Color onColor{0.30f, 0.75f, 0.38f, 1.0f};
    Color offColor{0.62f, 0.62f, 0.66f, 1.0f};
    Color knobColor = Color::white();

    // Runs with the new state whenever the shown state changes (guarded).
    std::function<void(bool)> onValueChanged;
    // A named operation called on the same changes, before `onValueChanged`; it
    // reads the new state with isOn() (a template's "onValueChanged").
    OperationCall onValueChangedOperation;

    bool isOn() const { return on_; }
    // Shows `on`; runs the change handler when that differs from what was shown.
    void setIsOn(bool on);
    // Shows `on` without running the handler.
    void setIsOnWithoutNotify(bool on) { on_ = on; }

    void pointerUp(Vec2 canvasPoint, const ScreenBox& box, bool inside) override;
    void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) override;

private:
    friend struct SwitchFields;
    bool on_ = true; // a template writes it as "isOn"
};

} // namespace engine
