/*
 * Turns a tween's progress into values on its target and carries out the calls made through its
 * handle. State::writeAt eases the progress and writes the chosen property, leaving t = 1 to
 * writeEnd so that the final value is exact. The handle's methods reach the state through live(),
 * so they have no effect once the tween is finished or its state is gone.
 */
#include "platform/animation/Tween.h"

#include <cmath>

#include "platform/core/Guarded.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {

Vec3 lerp3(Vec3 a, Vec3 b, float e) { return {lerp(a.x, b.x, e), lerp(a.y, b.y, e), lerp(a.z, b.z, e)}; }

// Offset factor of a punch at progress t: out to the full punch, then
// `vibrato` swings to alternate sides that die away evenly, and back to 0 at
// the end; each swing takes the same time and eases in and out. Swings back
// past the start are scaled by the elasticity (0: never past it).
float punchWave(float t, int vibrato, float elasticity) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    const int swings = vibrato < 1 ? 1 : vibrato;
    // With vibrato 4 and elasticity 1 the extremes are 1, -0.75, 0.5 and -0.25, with 0 before the
    // first and after the last.
    auto extreme = [&](int k) -> float {
        if (k <= 0 || k > swings) return 0.0f;
        const float strength = 1.0f - static_cast<float>(k - 1) / static_cast<float>(swings);
        return k % 2 == 1 ? strength : -strength * clamp01(elasticity);
    };
    // One segment more than there are swings, for the way back to 0. With vibrato 4, t = 0.3 gives
    // 1.5: halfway from 1 to -0.75, which is 0.125.
    const float segments = static_cast<float>(swings + 1);
    const float at = t * segments;
    const int k = static_cast<int>(at);
    const float within = at - static_cast<float>(k);
    const float smooth = 0.5f * (1.0f - std::cos(within * kPi));
    return lerp(extreme(k), extreme(k + 1), smooth);
}

} // namespace

void Tween::State::writeAt(float t) {
    if (t >= 1.0f) {
        writeEnd();
        return;
    }
    const float e = evaluateEase(ease, t);
    if (property == Property::Value) {
        if (setter) runGuarded("tween update", [&] { setter(lerp(from.x, to.x, e)); });
        return;
    }
    SceneObject* o = target.get();
    if (!o) return;
    switch (property) {
        case Property::PositionX: {
            // y and z are read afresh at each write, so other movement along them is kept.
            Vec3 p = o->position();
            p.x = lerp(from.x, to.x, e);
            o->setPosition(p);
            break;
        }
        case Property::Position: o->setPosition(lerp3(from, to, e)); break;
        case Property::LocalPosition: o->setLocalPosition(lerp3(from, to, e)); break;
        case Property::Rotation: o->setRotation(from.x + deltaAngle(from.x, to.x) * e); break;
        case Property::LocalRotation: o->setLocalRotation(from.x + deltaAngle(from.x, to.x) * e); break;
        case Property::Scale: o->setLocalScale(lerp3(from, to, e)); break;
        case Property::PunchScale: o->setLocalScale(from + punch * punchWave(e, vibrato, elasticity)); break;
        case Property::Value: break;
    }
}

void Tween::State::writeEnd() {
    if (property == Property::Value) {
        if (setter) runGuarded("tween update", [&] { setter(to.x); });
        return;
    }
    SceneObject* o = target.get();
    if (!o) return;
    switch (property) {
        case Property::PositionX: {
            Vec3 p = o->position();
            p.x = to.x;
            o->setPosition(p);
            break;
        }
        case Property::Position: o->setPosition(to); break;
        case Property::LocalPosition: o->setLocalPosition(to); break;
        case Property::Rotation: o->setRotation(to.x); break;
        case Property::LocalRotation: o->setLocalRotation(to.x); break;
        case Property::Scale: o->setLocalScale(to); break;
        // A punch ends where it began, so it writes `from`; `to` plays no part.
        case Property::PunchScale: o->setLocalScale(from); break;
        case Property::Value: break;
    }
}

std::shared_ptr<Tween::State> Tween::live() const {
    // The returned pointer keeps the state alive while the caller works on it.
    auto s = state_.lock();
    return s && !s->finished ? s : nullptr;
}

Tween& Tween::onComplete(std::function<void()> completion) {
    if (auto s = live()) s->completion = std::move(completion);
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    if (auto s = live()) s->ease = ease;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    if (auto s = live()) s->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::setRealtime(bool realtime) {
    if (auto s = live()) s->realtime = realtime;
    return *this;
}

bool Tween::isActive() const { return live() != nullptr; }

void Tween::kill(bool complete) {
    auto s = live();
    if (!s) return;
    // Set before the callbacks below, so a handle call made from inside them finds the tween
    // finished and the completion cannot run again through kill().
    s->finished = true;
    if (!complete) return;
    // A tween bound to an object that is gone ends without its completion; an unbound one still
    // runs it.
    if (s->bound && !s->target) return;
    // The end value is written first, so the completion already sees it in place.
    s->writeEnd();
    if (s->completion) runGuarded("tween completion", s->completion);
}

} // namespace engine
