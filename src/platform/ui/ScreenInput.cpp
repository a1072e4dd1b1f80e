/*
 * Routes the primary pointer to the screen controls and tells the play field whether input is
 * taken. Each sampleInput call first drops a press whose control is gone, then runs the focus,
 * then may start a press, and last passes on the move or the release. Hit tests turn screen pixels
 * into canvas units and search the laid-out entries from the last drawn to the first. The press is
 * held as two refs, control and canvas, which are set and cleared together.
 */
#include "platform/ui/ScreenInput.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenControl.h"
#include "platform/ui/ScreenGraphic.h"

namespace engine {

namespace {
// The canvases that can take a press: from the topmost capturing one upwards.
// Part of the kept drawing order, so good until the scene's canvases change.
std::span<Canvas* const> reachableCanvases(const Scene& scene) {
    const std::span<Canvas* const> canvases = Canvas::inDrawingOrder(scene);
    // Searches from the top, so the highest capturing canvas wins: for [A, B capturing, C] the
    // result is [B, C]. With no capturing canvas the whole list is returned.
    for (std::size_t i = canvases.size(); i-- > 0;) {
        if (canvases[i]->capturesInput) return canvases.subspan(i);
    }
    return canvases;
}

// The first control on the object that is neither destroyed nor disabled, or null. It does not
// look at `interactable`; callers test that themselves.
ScreenControl* liveControl(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* control = dynamic_cast<ScreenControl*>(c.get())) return control;
    }
    return nullptr;
}

// One live graphic with raycastTarget set is enough, whatever the object's other graphics say.
bool isPressTarget(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* g = dynamic_cast<ScreenGraphic*>(c.get()); g && g->raycastTarget) return true;
    }
    return false;
}

// Whether `object` answers to `path` ("Name" or "Above/.../Name").
bool matchesPath(const SceneObject& object, std::string_view path) {
    std::size_t end = path.size();
    std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (object.name() != last) return false;
    const SceneObject* above = object.parent();
    // Works through the path from right to left, and ancestors that do not match are skipped. For
    // "Pause/BackMenu" the slash is at 5, so the single pass looks for "Pause" at any height above
    // the object.
    while (slash != std::string_view::npos) {
        end = slash;
        // With a leading slash `end` is 0, and end - 1 would wrap round and make rfind search the
        // whole path again.
        slash = end == 0 ? std::string_view::npos : path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        const std::string_view name = path.substr(begin, end - begin);
        while (above && above->name() != name) above = above->parent();
        if (!above) return false;
        // Steps past the matched ancestor, so one object cannot answer for two names of the path.
        above = above->parent();
    }
    return true;
}

} // namespace

ScreenInput::ScreenInput(Engine& engine) : engine_(engine) {
    // The engine makes its Input first; a press the focus claims goes to no control
    // and not to the play field.
    engine_.system<Input>().setFocusRouter([this] { return focus_.claimsPress(); });
}

// The router holds `this`, so it is taken out before the focus goes. Input must therefore still
// exist when this runs.
ScreenInput::~ScreenInput() { engine_.system<Input>().setFocusRouter(nullptr); }

bool ScreenInput::inputBlocked() const {
    if (blocks_ > 0) return true;
    // Asked afresh on each call, so the answer changes as soon as a capturing canvas comes or
    // goes.
    for (const Canvas* canvas : Canvas::inDrawingOrder(engine_.scene())) {
        if (canvas->capturesInput) return true;
    }
    return false;
}

bool ScreenInput::blocked() {
    Engine* e = Engine::currentOrNull();
    if (!e) return false;
    return e->system<ScreenInput>().inputBlocked();
}

void ScreenInput::setInputBlocked(bool block) {
    if (block) {
        ++blocks_;
    } else if (blocks_ > 0) {
        // A false without a matching true is ignored at zero; a negative count would swallow the
        // next block.
        --blocks_;
    }
}

bool ScreenInput::playFieldPointerPressed() const {
    return !inputBlocked() && engine_.system<Input>().pointerPressed();
}
bool ScreenInput::playFieldPointerHeld() const { return !inputBlocked() && engine_.system<Input>().pointerHeld(); }
// A release that falls while input is blocked is not reported later, so code following a drag
// through these accessors may never see its end.
bool ScreenInput::playFieldPointerReleased() const {
    return !inputBlocked() && engine_.system<Input>().pointerReleased();
}
bool ScreenInput::playFieldKeyPressed(Key key) const {
    return !inputBlocked() && engine_.system<Input>().keyPressed(key);
}
bool ScreenInput::playFieldKeyReleased(Key key) const {
    return !inputBlocked() && engine_.system<Input>().keyReleased(key);
}

Vec2 ScreenInput::toCanvas(const Canvas& canvas, Vec2 screen) const {
    // One factor, taken from the screen width, serves both axes: at 2 pixels per unit, {960, 540}
    // becomes {480, 270}.
    const float k = canvas.unitPixels(static_cast<float>(engine_.system<Input>().screenWidth()));
    return screen / k;
}

ScreenInput::Hit ScreenInput::controlAt(Vec2 screen) const {
    const Input& in = engine_.system<Input>();
    const float sw = static_cast<float>(in.screenWidth()), sh = static_cast<float>(in.screenHeight());
    const std::span<Canvas* const> canvases = reachableCanvases(engine_.scene());
    for (std::size_t ci = canvases.size(); ci-- > 0;) {
        Canvas* canvas = canvases[ci];
        const Vec2 p = toCanvas(*canvas, screen);
        const std::vector<Canvas::Entry> entries = canvas->layout(sw, sh);
        for (std::size_t i = entries.size(); i-- > 0;) {
            const Canvas::Entry& e = entries[i];
            // Entries are tried from the last drawn back, so the first target containing the point
            // is the topmost. Objects without a live target graphic let the point through.
            if (!e.placement.box().contains(p) || !isPressTarget(*e.object)) continue;
            // The topmost target takes the press for its nearest control, if it has one.
            for (SceneObject* o = e.object; o; o = o->parent()) {
                if (ScreenControl* control = liveControl(*o)) {
                    Hit hit{control, canvas, {}};
                    // The hit carries the control's own rectangle, not that of the graphic
                    // touched: a press on a label inside a button yields the button's box.
                    for (const Canvas::Entry& c : entries) {
                        if (c.object == o) hit.box = c.placement.box();
                    }
                    return hit;
                }
                // The climb ends at the canvas's own object, so a control above the canvas never
                // takes its presses.
                if (o == &canvas->object()) break;
            }
            // A target with no control still ends the search, which is how a plain panel shields
            // the controls and canvases beneath it.
            return {};
        }
    }
    return {};
}

std::optional<Vec2> ScreenInput::controlCentre(std::string_view path) const {
    // Only the block held by code empties the answer. A capturing canvas merely narrows the
    // search, since its own controls still take presses.
    if (path.empty() || blocks_ > 0) return std::nullopt;
    const Input& in = engine_.system<Input>();
    const float sw = static_cast<float>(in.screenWidth()), sh = static_cast<float>(in.screenHeight());
    for (Canvas* canvas : reachableCanvases(engine_.scene())) {
        const float k = canvas->unitPixels(sw);
        for (const Canvas::Entry& e : canvas->layout(sw, sh)) {
            ScreenControl* control = liveControl(*e.object);
            if (!control || !control->interactable || !matchesPath(*e.object, path)) continue;
            const ScreenBox box = e.placement.box();
            // Back from canvas units to pixels: a box at {100, 40} sized 200x60 with k = 2 gives
            // {400, 140}.
            const Vec2 centre = Vec2{box.x + box.w / 2, box.y + box.h / 2} * k;
            // Repeats the real hit test, so a control covered at its centre is passed over and a
            // later one matching the same path can still be found.
            if (controlAt(centre).control == control) return centre;
        }
    }
    return std::nullopt;
}

// Lays the canvas out again on each call, so a control that moves during a press is followed. The
// press also counts as lost when a higher canvas starts capturing input.
bool ScreenInput::currentBox(ScreenBox& box) const {
    ScreenControl* control = pressed_.get();
    Canvas* canvas = pressedCanvas_.get();
    if (!control || !canvas || !control->isActiveAndEnabled() || !canvas->isActiveAndEnabled()) return false;
    const std::span<Canvas* const> reachable = reachableCanvases(engine_.scene());
    if (std::find(reachable.begin(), reachable.end(), canvas) == reachable.end()) return false;
    const Input& in = engine_.system<Input>();
    for (const Canvas::Entry& e :
         canvas->layout(static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight()))) {
        if (e.object == &control->object()) {
            box = e.placement.box();
            return true;
        }
    }
    return false;
}

void ScreenInput::sampleInput() {
    const Input& in = engine_.system<Input>();
    const Vec2 screen = in.pointerPosition();

    if (pressed_) {
        ScreenBox box;
        if (!currentBox(box)) {
            if (ScreenControl* c = pressed_.get()) c->cancelPress();
            pressed_ = {};
            pressedCanvas_ = {};
        }
    }
    // The focus acts whatever the pointer does below (a held press does not stop the arrows).
    focus_.update(engine_, in, reachableCanvases(engine_.scene()));
    // A new press is taken only when none is held. `interactable` is tested after the hit, so a
    // disabled control gets no press but still covers what lies beneath it.
    if (in.pointerPressed() && !pressed_ && !in.pointerVirtual()) {
        const Hit hit = controlAt(screen);
        if (hit.control && hit.control->interactable) {
            pressed_ = hit.control->ref<ScreenControl>();
            pressedCanvas_ = hit.canvas->ref<Canvas>();
            hit.control->pointerDown(toCanvas(*hit.canvas, screen), hit.box);
        }
    }
    if (!pressed_) return;
    ScreenBox box;
    // Checked again because pointerDown may have hidden or removed the control. The press then
    // stays recorded, and the next call's first step cancels it.
    if (!currentBox(box)) return;
    ScreenControl* control = pressed_.get();
    const Vec2 p = toCanvas(*pressedCanvas_.get(), screen);
    if (in.pointerHeld()) {
        control->pointerMove(p, box);
    } else {
        // Released (this frame, or while the press was being set up).
        pressed_ = {};
        pressedCanvas_ = {};
        // The refs are already cleared, so code run from pointerUp finds pressedControl() null.
        control->pointerUp(p, box, box.contains(p));
    }
}

} // namespace engine
