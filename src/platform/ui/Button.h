#pragma once

#include <functional>

#include "platform/core/OperationCall.h"
#include "platform/ui/ScreenControl.h"

namespace engine {

// A screen button. A click is a press that lands on the button followed by a
// release inside its rectangle; sliding off before letting go cancels it. The
// button's look is the images and texts of its object and children, darkened
// while pressed. A press on a button still reaches the play field as a pointer
// press (ScreenInput never swallows the pointer).
class Button : public ScreenControl {
public:
    // Runs on every click (guarded: a failure is logged and the frame goes on).
    std::function<void()> onClick;
    // A named operation called on every click, before `onClick` (a template's
    // "onClick": {"ref": ..., "component": ..., "operation": ...}).
    OperationCall onClickOperation;

    // Clicks it as the player would; does nothing when it is not interactable.
    void click();
    // Clicks so far (tests and the trace read it).
    int clickCount() const { return clicks_; }

    void pointerUp(Vec2 canvasPoint, const ScreenBox& box, bool inside) override;

private:
    int clicks_ = 0;
};

} // namespace engine
