/*
 * Keeps the collider pairs now in touch, oldest first, so that several parts count as one egg:
 * enter reports the change from none to some, and leave the change from some to none.
 */
#include "playfield/EggContacts.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/Rigidbody.h"

bool EggContacts::enter(const engine::ContactEvent& contact) {
    prune();
    const bool first = parts_.empty();
    // A repeated pair is replaced and not added twice; it moves to the back, where body() looks
    // for the latest.
    std::erase_if(parts_, [&](const Part& p) { return p.same(contact); });
    parts_.push_back({contact.collider, contact.otherCollider, contact.otherBody});
    return first;
}

bool EggContacts::leave(const engine::ContactEvent& contact) {
    // Read before the prune, so a leave that also clears out vanished pairs still reports that
    // touching has ended.
    const bool wasTouching = !parts_.empty();
    std::erase_if(parts_, [&](const Part& p) { return p.same(contact); });
    prune();
    return wasTouching && parts_.empty();
}

bool EggContacts::touching() {
    prune();
    return !parts_.empty();
}

engine::Ref<engine::Rigidbody> EggContacts::body() {
    prune();
    return parts_.empty() ? engine::Ref<engine::Rigidbody>{} : parts_.back().otherBody;
}

bool EggContacts::Part::same(const engine::ContactEvent& contact) const {
    return collider.get() == contact.collider.get() && otherCollider.get() == contact.otherCollider.get();
}

void EggContacts::clear() { parts_.clear(); }

void EggContacts::prune() {
    std::erase_if(parts_, [](const Part& p) { return !p.collider || !p.otherCollider; });
}
