#pragma once

#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/ScreenPlacement.h"

namespace engine {

class Canvas;
class Engine;
class Input;
class ScreenControl;

// Keyboard and gamepad play of the screens: the arrow keys (a pad's d-pad or
// left stick) move a focus between the buttons and switches the player can
// press, and Enter (a pad's A) presses the focused one. The focus shows as a
// ring, drawn by the render system, from the first arrow on; a press on the play
// field (mouse, touch, space, a trigger) hides it again until the next arrow, and
// so does the focused control's screen going away. The first arrow puts the
// focus on the control nearest the middle of the screen; later arrows move it
// to the nearest control in that direction. Every move is in the trace ("focus").
//
// ScreenInput owns it and runs it after the pointer has been handed out.
class ScreenFocus {
public:
    // `canvases` are the ones that can take a press, in drawing order.
    void update(Engine& engine, const Input& input, std::span<Canvas* const> canvases);

    // Whether a claimable press (Enter, a pad's A) should press the focused control.
    bool claimsPress() const;
    bool ringVisible() const { return visible_ && focused_; }
    // The focused control, shown or not.
    ScreenControl* focused() const { return focused_.get(); }

private:
    struct Candidate {
        ScreenControl* control = nullptr;
        Canvas* canvas = nullptr;
        Vec2 center; // screen pixels
    };
    static std::vector<Candidate> candidates(const Input& input, std::span<Canvas* const> canvases);
    static const Candidate* nearestToMiddle(const std::vector<Candidate>& all, const Input& input);
    static const Candidate* nextInDirection(const std::vector<Candidate>& all, const Candidate& from, Vec2 direction);
    void focus(Engine& engine, const Candidate* candidate);

    Ref<ScreenControl> focused_;
    bool visible_ = false;
};

} // namespace engine
