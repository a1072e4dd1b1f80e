/*
 * Repeats the contact events of this object on the components of another one: each handler gives
 * relay() the call to make, and relay() picks who receives it. The event itself goes on unchanged.
 */
#include "playfield/ContactRelay.h"

#include <memory>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/ContactEvent.h"

namespace {

const bool registered =
    engine::ComponentRegistry::define<ContactRelay>("ContactRelay").field("target", &ContactRelay::target);

} // namespace

template <typename Handler>
void ContactRelay::relay(Handler handler) {
    engine::SceneObject* to = target.get();
    // Relaying to its own object would deliver the event there a second time.
    if (!to || to == &object()) return;
    // A copy: a handler may add or remove components.
    const std::vector<std::shared_ptr<engine::Component>> components = to->components();
    for (const auto& component : components) {
        // Skipping relays keeps an event from circling between objects that target each other.
        // Destruction is tested at each step, since an earlier handler may have destroyed a later
        // component.
        if (component->isDestroyed() || dynamic_cast<ContactRelay*>(component.get())) continue;
        handler(*component);
    }
}

void ContactRelay::onTriggerEnter(const engine::ContactEvent& contact) {
    relay([&](engine::Component& c) { c.onTriggerEnter(contact); });
}

void ContactRelay::onTriggerExit(const engine::ContactEvent& contact) {
    relay([&](engine::Component& c) { c.onTriggerExit(contact); });
}

void ContactRelay::onCollisionEnter(const engine::ContactEvent& contact) {
    relay([&](engine::Component& c) { c.onCollisionEnter(contact); });
}
