#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/animation/Tween.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"

namespace engine {

class SceneObject;

// Runs the tweens of one engine in the tween phase of the frame, in the order
// they were made, so that of several tweens on one property the last one made
// writes last and wins. A tween made now takes its start value now and first
// moves in the next tween phase. Game-time tweens stand still while the time
// scale is 0; real-time ones go on. Tweens keep running on inactive objects; a
// tween whose object has been destroyed ends quietly, without its completion.
//
// The engine owns one (engine.system<TweenSystem>()). Main thread only; tweens
// may be made, killed and counted at any point of the frame, completion steps
// included.
class TweenSystem : public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Tweens;

    // Takes over a tween made by the Tweens functions.
    Tween add(Tween::State state);

    // Stops every tween of `target` without completing it. Returns how many.
    int kill(const SceneObject* target);
    // Running tweens of `target`, and of all objects.
    int count(const SceneObject* target) const;
    std::size_t runningCount() const;

    void advance(float gameDt, float realDt) override;

private:
    static constexpr double kEndTolerance = 1e-5; // seconds: float frame steps never quite add up

    std::vector<std::shared_ptr<Tween::State>> tweens_;
};

} // namespace engine
