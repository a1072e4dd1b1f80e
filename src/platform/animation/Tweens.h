#pragma once

#include <functional>

#include "platform/animation/Tween.h"
#include "platform/core/Math.h"

namespace engine {

class SceneObject;

// The game's way to start tweens on the current engine. Every tween runs
// `duration` seconds of game time with the default ease (ease-out quadratic)
// unless its handle says otherwise; a null object gives a handle that does
// nothing.
namespace Tweens {

// World x only; y and z stay where they are each frame.
Tween moveX(SceneObject* object, float x, float duration);
Tween move(SceneObject* object, Vec3 position, float duration);
Tween localMove(SceneObject* object, Vec3 localPosition, float duration);
// To an angle about z in degrees, turning the short way round.
Tween rotate(SceneObject* object, float degrees, float duration);
Tween localRotate(SceneObject* object, float degrees, float duration);
// The local scale.
Tween scale(SceneObject* object, Vec3 scale, float duration);
Tween scale(SceneObject* object, float uniformScale, float duration);
// Swings the local scale out by `punch` and back and forth `vibrato` times,
// dying away; elasticity 0..1 is how far it swings back past the start. It ends
// at exactly the scale it started from. Its time runs linearly unless an ease is set.
Tween punchScale(SceneObject* object, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
// A plain value from `from` to `to`, handed to `setter` every frame; killed with
// `owner`'s tweens and dropped once `owner` is gone (owner may be null).
Tween value(SceneObject* owner, float from, float to, float duration, std::function<void(float)> setter);

// Stops every tween of `object` without completing it. Returns how many.
int kill(SceneObject* object);
// Running tweens of `object`.
int count(const SceneObject* object);

} // namespace Tweens

} // namespace engine
