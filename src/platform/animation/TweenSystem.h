#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/animation/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"

namespace engine {

class Engine;
class SceneObject;

// Runs the tweens of one engine in the tween phase of the frame, in the order
// they were made, so that of several tweens on one property the last one made
// writes last and wins. A tween made now takes its start value now and first
// moves in the next tween phase. Game-time tweens stand still while the time
// scale is 0; real-time ones go on. Tweens keep running on inactive objects; a
// tween whose object has been destroyed ends quietly, without its completion.
//
// The system lives on a hidden object of the engine's scene, made the first time
// it is asked for, and leaves the frame when the scene is torn down.
class TweenSystem : public Component, public EngineSystem {
public:
    // The engine's tween system, made on first use.
    static TweenSystem& of(Engine& engine);
    // The engine's tween system if it has one.
    static TweenSystem* find(Engine& engine);

    // Takes over a tween made by the Tweens functions.
    Tween add(Tween::State state);

    // Stops every tween of `target` without completing it. Returns how many.
    int kill(const SceneObject* target);
    // Running tweens of `target`, and of all objects.
    int count(const SceneObject* target) const;
    std::size_t runningCount() const;

    void advance(float gameDt, float realDt) override;
    void onDestroy() override;

private:
    static constexpr double kEndTolerance = 1e-5; // seconds: float frame steps never quite add up

    Engine* engine_ = nullptr;
    std::vector<std::shared_ptr<Tween::State>> tweens_;
};

} // namespace engine
