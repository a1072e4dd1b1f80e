/*
 * Remembers the object's local position in start, then starts tweens back to it and to zero
 * rotation in each frame in which the body's vertical speed is small.
 */
#include "playfield/RecalibrateOriginPos.h"

#include "platform/animation/Tweens.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace {

const bool registered = engine::ComponentRegistry::define<RecalibrateOriginPos>("RecalibrateOriginPos")
                            .field("rb2D", &RecalibrateOriginPos::rb2D);

} // namespace

void RecalibrateOriginPos::start() { originPos = object().localPosition(); }

void RecalibrateOriginPos::update() {
    if (!rb2D) return;
    const float vy = rb2D->velocity().y;
    // Sideways speed is not looked at, and a speed of exactly 0.25 up or down starts nothing.
    if (!(vy > -kVerticalSpeedBand && vy < kVerticalSpeedBand)) return;
    // Each such frame adds a fresh pair; the newest one writes last and leads.
    engine::Tweens::localMove(&object(), originPos, kTweenSeconds);
    engine::Tweens::localRotate(&object(), 0.0f, kTweenSeconds);
}
