#include "platform/ui/ScreenFocus.h"

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Switch.h"

namespace engine {

namespace {

// The controls a keyboard or pad player can press: buttons and switches.
ScreenControl* focusableControl(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* button = dynamic_cast<Button*>(c.get()); button && button->interactable) return button;
        if (auto* sw = dynamic_cast<Switch*>(c.get()); sw && sw->interactable) return sw;
    }
    return nullptr;
}

void press(ScreenControl& control) {
    if (auto* button = dynamic_cast<Button*>(&control)) {
        button->click();
    } else if (auto* sw = dynamic_cast<Switch*>(&control)) {
        sw->setIsOn(!sw->isOn());
    }
}

} // namespace

std::vector<ScreenFocus::Candidate> ScreenFocus::candidates(const Input& input, std::span<Canvas* const> canvases) {
    const float sw = static_cast<float>(input.screenWidth()), sh = static_cast<float>(input.screenHeight());
    std::vector<Candidate> out;
    for (Canvas* canvas : canvases) {
        const float k = canvas->unitPixels(sw);
        for (const Canvas::Entry& e : canvas->layout(sw, sh)) {
            // A control faded out of sight cannot be pressed by looking at it.
            if (e.tint.a < 0.05f) continue;
            ScreenControl* control = focusableControl(*e.object);
            if (!control || !control->isActiveAndEnabled()) continue;
            const ScreenBox box = e.placement.box();
            if (box.w <= 0 || box.h <= 0) continue;
            out.push_back({control, canvas, Vec2{box.x + 0.5f * box.w, box.y + 0.5f * box.h} * k});
        }
    }
    return out;
}

const ScreenFocus::Candidate* ScreenFocus::nearestToMiddle(const std::vector<Candidate>& all, const Input& input) {
    const Vec2 middle{0.5f * static_cast<float>(input.screenWidth()), 0.5f * static_cast<float>(input.screenHeight())};
    const Candidate* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Candidate& c : all) {
        const Vec2 d = c.center - middle;
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &c;
        }
    }
    return best;
}

const ScreenFocus::Candidate* ScreenFocus::nextInDirection(const std::vector<Candidate>& all, const Candidate& from,
                                                           Vec2 direction) {
    // The nearest control ahead, with sideways distance counting double, so that
    // "down" prefers the button below over one far off to the side.
    const Candidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& c : all) {
        if (c.control == from.control) continue;
        const Vec2 d = c.center - from.center;
        const float ahead = d.x * direction.x + d.y * direction.y;
        if (ahead <= 1.0f) continue;
        const float aside = std::fabs(d.x * direction.y - d.y * direction.x);
        const float score = ahead + 2.0f * aside;
        if (score < bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    return best;
}

void ScreenFocus::focus(Engine& engine, const Candidate* candidate) {
    ScreenControl* control = candidate ? candidate->control : nullptr;
    if (control == focused_.get()) return;
    focused_ = control ? control->ref<ScreenControl>() : Ref<ScreenControl>();
    engine.record("focus", {{"control", control ? control->object().name() : std::string()}});
}

bool ScreenFocus::claimsPress() const {
    const ScreenControl* control = focused_.get();
    return visible_ && control && control->isActiveAndEnabled() && control->interactable;
}

void ScreenFocus::update(Engine& engine, const Input& input, std::span<Canvas* const> canvases) {
    // A press on the play field (mouse, touch, space, a trigger, or A while no
    // ring is up) hides the ring: that player is playing, not choosing a button.
    if (input.pointerPressed()) visible_ = false;

    struct Arrow {
        Key key;
        Vec2 direction; // screen, y up
    };
    static constexpr Arrow kArrows[] = {
        {Key::Up, {0, 1}}, {Key::Down, {0, -1}}, {Key::Left, {-1, 0}}, {Key::Right, {1, 0}}};
    const Arrow* arrow = nullptr;
    for (const Arrow& a : kArrows) {
        if (input.keyPressed(a.key)) arrow = &a;
    }
    const bool enter = input.keyPressed(Key::Enter);
    if (!arrow && !enter && !visible_) return;

    const std::vector<Candidate> all = candidates(input, canvases);
    const Candidate* current = nullptr;
    for (const Candidate& c : all) {
        if (c.control == focused_.get()) current = &c;
    }
    if (arrow) {
        if (!visible_ || !current) {
            visible_ = true;
            focus(engine, nearestToMiddle(all, input));
        } else if (const Candidate* next = nextInDirection(all, *current, arrow->direction)) {
            focus(engine, next);
        }
        return;
    }
    if (!current) {
        // The screen changed under the ring: it goes until the next arrow, so that
        // A on the play field that follows is the press again.
        visible_ = false;
        focus(engine, nullptr);
        return;
    }
    if (enter) press(*current->control);
}

} // namespace engine
