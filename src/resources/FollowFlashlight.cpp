#include "resources/FollowFlashlight.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "playfield/Hand.h"
#include "resources/ResourceManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<FollowFlashlight>("FollowFlashlight");
}

// Also when the cover comes on, so its first frame already shows the light in place.
void FollowFlashlight::onEnable() { follow(); }

void FollowFlashlight::lateUpdate() { follow(); }

void FollowFlashlight::follow() {
    Hand* hand = ResourceManager::Instance()->handProp.get();
    engine::SceneObject* light = hand ? hand->flashlight.get() : nullptr;
    if (!light) return;
    const engine::Vec3 at = light->position();
    const engine::Vec3 own = object().position();
    object().setPosition({at.x, at.y, own.z});
}
