#pragma once

#include <functional>
#include <memory>

#include "platform/animation/Ease.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class SceneObject;

// A handle on one running tween. Its settings can be chained right after the
// tween is made:
//
//   Tweens::moveX(hand, 2.5f, 0.5f).onComplete([this] { arrived(); });
//   Tweens::scale(badge, 1.0f, 0.3f).setEase(Ease::OutBack).setDelay(0.1f);
//
// A handle does not keep its tween alive: once the tween has completed or was
// killed, the handle's calls do nothing.
class Tween {
public:
    enum class Property { PositionX, Position, LocalPosition, Rotation, LocalRotation, Scale, PunchScale, Value };

    // What a tween animates and how far it has come. Made by the Tweens
    // functions, stepped by the TweenSystem.
    struct State {
        Property property = Property::Position;
        Ref<SceneObject> target;
        bool bound = false; // made for an object: ends quietly once that object is gone
        Vec3 from{}, to{};  // angles and plain values use x
        Vec3 punch{};
        int vibrato = 10;
        float elasticity = 1.0f;
        std::function<void(float)> setter; // Value tweens
        float duration = 0;
        float delay = 0;
        double elapsed = 0; // seconds on the tween's clock since the first advance, delay included
        Ease ease = Ease::OutQuad;
        bool realtime = false;
        bool finished = false; // completed, killed or dropped
        std::function<void()> completion;

        // Writes the value at time progress t (0..1, before easing) onto the target.
        void writeAt(float t);
        // Writes the exact end value.
        void writeEnd();
    };

    Tween() = default;
    explicit Tween(std::weak_ptr<State> state) : state_(std::move(state)) {}

    // Called once when the tween reaches its end (not when it is killed).
    Tween& onComplete(std::function<void()> completion);
    Tween& setEase(Ease ease);
    // Seconds (on the tween's clock) before it starts moving.
    Tween& setDelay(float seconds);
    // Real time instead of game time: runs on while the time scale is 0.
    Tween& setRealtime(bool realtime = true);
    Tween& setUpdate(bool realtime) { return setRealtime(realtime); }

    // Still running: neither completed, killed nor dropped with its object.
    bool isActive() const;
    // Stops the tween where it is; with `complete`, jumps to its end value and
    // runs its completion step first.
    void kill(bool complete = false);

private:
    std::shared_ptr<State> live() const;
    std::weak_ptr<State> state_;
};

} // namespace engine
