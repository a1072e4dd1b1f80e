/*
 * Turns the shell each frame by the angle a ball would roll over the distance the body moved
 * sideways; start must have found the body first.
 */
#include "playfield/RollingShell.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace {

const bool registered = engine::ComponentRegistry::define<RollingShell>("RollingShell")
                            .field("shell", &RollingShell::shell)
                            .field("radius", &RollingShell::radius, {0.001f, 100.0f});

} // namespace

void RollingShell::start() { body_ = object().getComponentRef<engine::Rigidbody>(); }

void RollingShell::update() {
    if (!shell || !body_) return;
    const float speedX = body_->velocity().x;
    const float dt = engine().time().deltaTime();
    if (speedX == 0 || dt <= 0) return;
    // The scale enlarges the radius: at scale 2, 0.11 becomes 0.22, and the same travel turns the
    // shell half as far.
    const float rolled = radius * std::fabs(object().lossyScale().x);
    if (!(rolled > 0)) return;
    // Rolling to the right turns clockwise.
    float angle = shell->localRotation() - speedX * dt / rolled * engine::kRadToDeg;
    // Wraps by whole turns, so -200 becomes 160 and the angle cannot grow without limit.
    if (angle > 180.0f || angle < -180.0f) angle = std::remainder(angle, 360.0f);
    shell->setLocalRotation(angle);
}
