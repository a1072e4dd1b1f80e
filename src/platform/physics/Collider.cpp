#include "platform/physics/Collider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

float Collider::Placement::radiusScale() const { return std::max(std::fabs(sx), std::fabs(sy)); }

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

// Contacts mix the two sides' friction and restitution when they begin; the
// ones going on take the new values at once.
void Collider::setFriction(float friction) {
    friction_ = friction;
    for (b2Fixture* f : fixtures_) f->SetFriction(friction);
    refreshContacts();
}

void Collider::setRestitution(float restitution) {
    restitution_ = restitution;
    for (b2Fixture* f : fixtures_) f->SetRestitution(restitution);
    refreshContacts();
}

// The shapes stay (and so do their contacts); only the body's mass is worked out again.
void Collider::setDensity(float density) {
    if (density == density_) return;
    density_ = density;
    for (b2Fixture* f : fixtures_) f->SetDensity(density);
    if (rigidbody_) rigidbody_->applyMass();
}

void Collider::refreshContacts() {
    if (fixtures_.empty()) return;
    for (b2ContactEdge* e = fixtures_.front()->GetBody()->GetContactList(); e; e = e->next) {
        b2Contact* c = e->contact;
        const auto mine = [this](b2Fixture* f) {
            return std::find(fixtures_.begin(), fixtures_.end(), f) != fixtures_.end();
        };
        if (!mine(c->GetFixtureA()) && !mine(c->GetFixtureB())) continue;
        c->ResetFriction();
        c->ResetRestitution();
    }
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
