/*
 * Fills in a Tween::State for each kind of tween and adds it to the TweenSystem of the engine that
 * owns the object's scene. Moves, rotations and plain scales read the object's present value as
 * the start and share one helper, while punchScale and value build their own state because they
 * need further fields. Single numbers travel in the first component of a Vec3, with the other two
 * at 0. kill and count reach the same system through the object.
 */
#include "platform/animation/Tweens.h"

#include "platform/animation/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine::Tweens {

namespace {

Tween start(SceneObject* object, Tween::Property property, Vec3 from, Vec3 to, float duration) {
    if (!object) return {};
    Tween::State s;
    s.property = property;
    s.target = object->ref();
    // Tells TweenSystem that an empty target means the object is gone, so the tween is dropped
    // rather than run without one.
    s.bound = true;
    s.from = from;
    s.to = to;
    s.duration = duration;
    return object->scene().engine().system<TweenSystem>().add(std::move(s));
}

Vec3 angle(float degrees) { return {degrees, 0, 0}; }

} // namespace

Tween moveX(SceneObject* object, float x, float duration) {
    // The check in start would come too late, because the position is read while its arguments are
    // evaluated.
    if (!object) return {};
    return start(object, Tween::Property::PositionX, {object->position().x, 0, 0}, {x, 0, 0}, duration);
}

Tween move(SceneObject* object, Vec3 position, float duration) {
    if (!object) return {};
    return start(object, Tween::Property::Position, object->position(), position, duration);
}

Tween localMove(SceneObject* object, Vec3 localPosition, float duration) {
    if (!object) return {};
    return start(object, Tween::Property::LocalPosition, object->localPosition(), localPosition, duration);
}

Tween rotate(SceneObject* object, float degrees, float duration) {
    if (!object) return {};
    return start(object, Tween::Property::Rotation, angle(object->rotation()), angle(degrees), duration);
}

Tween localRotate(SceneObject* object, float degrees, float duration) {
    if (!object) return {};
    return start(object, Tween::Property::LocalRotation, angle(object->localRotation()), angle(degrees), duration);
}

Tween scale(SceneObject* object, Vec3 scale, float duration) {
    if (!object) return {};
    return start(object, Tween::Property::Scale, object->localScale(), scale, duration);
}

Tween scale(SceneObject* object, float uniformScale, float duration) {
    // The Vec3 argument selects the overload above, which also handles a null object.
    return scale(object, Vec3{uniformScale, uniformScale, uniformScale}, duration);
}

Tween punchScale(SceneObject* object, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!object) return {};
    Tween::State s;
    s.property = Tween::Property::PunchScale;
    s.target = object->ref();
    s.bound = true;
    s.from = object->localScale();
    // Start and end are the same scale, the one the object has at this call; punch holds the
    // swing.
    s.to = s.from;
    s.punch = punch;
    s.vibrato = vibrato;
    s.elasticity = elasticity;
    s.ease = Ease::Linear; // the swings carry their own easing
    s.duration = duration;
    return object->scene().engine().system<TweenSystem>().add(std::move(s));
}

Tween value(SceneObject* owner, float from, float to, float duration, std::function<void(float)> setter) {
    Tween::State s;
    s.property = Tween::Property::Value;
    if (owner) {
        s.target = owner->ref();
        s.bound = true;
    }
    s.from = {from, 0, 0};
    s.to = {to, 0, 0};
    s.setter = std::move(setter);
    s.duration = duration;
    // Without an owner there is no scene to lead to an engine, so the current one is used.
    Engine& engine = owner ? owner->scene().engine() : Engine::current();
    return engine.system<TweenSystem>().add(std::move(s));
}

int kill(SceneObject* object) {
    if (!object) return 0;
    return object->scene().engine().system<TweenSystem>().kill(object);
}

int count(const SceneObject* object) {
    if (!object) return 0;
    return object->scene().engine().system<TweenSystem>().count(object);
}

} // namespace engine::Tweens
