#pragma once

#include <vector>

#include "platform/core/Ref.h"

namespace engine {
class Collider;
class Rigidbody;
struct ContactEvent;
} // namespace engine

// The player's egg is several bodies, each with a collider tagged "Player". A
// zone or a flipper counts the egg once: it is in while any of its parts is,
// and out when the last part has left. Each touching pair of colliders counts
// once, so the same record serves the egg hearing of a zone through its parts.
class EggContacts {
public:
    // A contact began; true when it is the first of the egg's parts to touch.
    bool enter(const engine::ContactEvent& contact);
    // A contact ended; true when it was the last of the egg's parts touching.
    bool leave(const engine::ContactEvent& contact);
    // True while some part of the egg touches.
    bool touching();
    // The other side's body of the latest contact still on, or null.
    engine::Ref<engine::Rigidbody> body();
    void clear();

private:
    struct Part {
        engine::Ref<engine::Collider> collider;
        engine::Ref<engine::Collider> otherCollider;
        engine::Ref<engine::Rigidbody> otherBody;
        bool same(const engine::ContactEvent& contact) const;
    };
    // Drops parts that are gone without a contact end.
    void prune();

    std::vector<Part> parts_;
};
