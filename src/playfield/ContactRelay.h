#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

// Sits on a part that is a body of its own and passes the part's trigger events
// (and the start of its collisions)
// on to the components of `target` (the egg's root), which no longer hears its
// parts' contacts once they stop being shapes of its body.
class ContactRelay : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;

    void onTriggerEnter(const engine::ContactEvent& contact) override;
    void onTriggerExit(const engine::ContactEvent& contact) override;
    void onCollisionEnter(const engine::ContactEvent& contact) override;

private:
    template <typename Handler>
    void relay(Handler handler);
};
