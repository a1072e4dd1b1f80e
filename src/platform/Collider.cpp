/*
 * Keeps a collider's place in the physics world in step with its enabled state, and passes
 * property changes on by the cheapest route. Friction and restitution are written to the existing
 * fixtures, offset reshapes in place, and trigger or density rebuilds the fixtures.
 */
#include "platform/Collider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/PhysicsWorld.h"

namespace engine {

// A circle cannot stretch into an ellipse, so the larger absolute scale is used.
float Collider::Placement::radiusScale() const { return std::max(std::fabs(sx), std::fabs(sy)); }

// Leaves the world so that it keeps no pointer to a destroyed collider.
Collider::~Collider() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onEnable() {
    live_ = true;
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->addCollider(*this);
}

void Collider::onDisable() {
    live_ = false;
    if (world_) world_->removeCollider(*this);
}

void Collider::setOffset(Vec2 offset) {
    if (offset == offset_) return;
    offset_ = offset;
    shapeChanged();
}

void Collider::setTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    // A sensor flag change needs new contacts: the fixtures are made again.
    if (world_ && !fixtures_.empty()) world_->rebuildCollider(*this);
}

void Collider::setFriction(float friction) {
    friction_ = friction;
    // Box2D contacts that already exist keep their old mixed friction until they are reset or made
    // again.
    for (b2Fixture* f : fixtures_) f->SetFriction(friction);
}

void Collider::setRestitution(float restitution) {
    restitution_ = restitution;
    for (b2Fixture* f : fixtures_) f->SetRestitution(restitution);
}

void Collider::setDensity(float density) {
    if (density == density_) return;
    density_ = density;
    if (world_ && !fixtures_.empty()) world_->rebuildCollider(*this);
}

bool Collider::overlapPoint(Vec2 worldPoint) const {
    if (world_) world_->syncTransforms();
    const b2Vec2 p{worldPoint.x, worldPoint.y};
    return std::any_of(fixtures_.begin(), fixtures_.end(), [&](b2Fixture* f) { return f->TestPoint(p); });
}

void Collider::shapeChanged() {
    if (world_) world_->reshapeInPlace(*this);
}

} // namespace engine
