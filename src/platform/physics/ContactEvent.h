#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

// What a trigger or collision handler is told about the contact. "This side" is
// the collider whose object (or body's object) receives the event; "other" is the
// collider it touched.
struct ContactEvent {
    // This side's collider.
    Ref<Collider> collider;
    // The collider touched, its object and its body (null when the other collider
    // has no body of its own: a collider with no body above it is static scenery).
    Ref<Collider> otherCollider;
    Ref<SceneObject> otherObject;
    Ref<Rigidbody> otherBody;
    // The other object's tag when the contact was reported (kept even if the
    // object is gone by the time a handler reads it).
    std::string otherTag;

    // True for trigger events (one of the pair is a trigger).
    bool isTrigger = false;
    // Collisions only: a world point of the contact, the contact normal pointing
    // from the other collider toward this one, and this side's velocity relative
    // to the other side at that point, measured as the contact began. Zero for
    // trigger events and for exits.
    Vec2 point;
    Vec2 normal;
    Vec2 relativeVelocity;

    bool compareTag(std::string_view tag) const { return otherTag == tag; }
};

} // namespace engine
