/*
 * Captures the local positions of the egg's parts in start, restores them in onEnable, and turns
 * the shell each frame from the body's sideways velocity.
 */
#include "playfield/IndependentEgg.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace {

const bool registered = engine::ComponentRegistry::define<IndependentEgg>("IndependentEgg")
                            .field("child", &IndependentEgg::child)
                            .field("shell", &IndependentEgg::shell)
                            .field("rollRadius", &IndependentEgg::rollRadius, {0.001f, 100.0f});

} // namespace

void IndependentEgg::start() {
    childLocalPos.emplace();
    childLocalPos->reserve(child.size());
    // A null part still gets an entry, so index i means the same part in both lists.
    for (const auto& part : child) childLocalPos->push_back(part ? part->localPosition() : engine::Vec3{});
    body_ = object().getComponentRef<engine::Rigidbody>();
}

void IndependentEgg::onEnable() {
    // An enable before start has run finds nothing captured and leaves the parts alone.
    if (!childLocalPos) return;
    for (std::size_t i = 0; i < child.size() && i < childLocalPos->size(); ++i) {
        if (!child[i]) continue;
        child[i]->setLocalPosition((*childLocalPos)[i]);
        child[i]->setLocalRotation(0);
    }
}

void IndependentEgg::update() {
    if (!shell || !body_) return;
    const float speedX = body_->velocity().x;
    const float dt = engine().time().deltaTime();
    if (speedX == 0 || dt <= 0) return;
    // With radius 0.11 and scale 1, a speed of 1.1 over 0.02 s covers 0.022 units, which is 0.2
    // rad or about 11.5 degrees.
    const float rolled = rollRadius * std::fabs(object().lossyScale().x);
    if (!(rolled > 0)) return;
    // Rolling to the right turns clockwise.
    float angle = shell->localRotation() - speedX * dt / rolled * engine::kRadToDeg;
    // Keeps the angle bounded: 190 becomes -170, the same picture.
    if (angle > 180.0f || angle < -180.0f) angle = std::remainder(angle, 360.0f);
    shell->setLocalRotation(angle);
}
