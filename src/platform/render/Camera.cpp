/*
 * Finds the scene's active camera and converts points between screen pixels, the 0..1 viewport and
 * the world. The viewport is the middle step: screenToWorld() and worldToScreen() each chain two
 * conversions through it. Nothing is cached: the object's pose, orthographicSize and the Input
 * system's screen size are read anew, so a result holds only until one of them changes.
 */
#include "platform/render/Camera.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<Camera>("Camera")
                            .field("orthographicSize", &Camera::orthographicSize)
                            .field("backgroundColor", &Camera::backgroundColor)
                            .field("backdrop", &Camera::backdrop)
                            .field("backdropTint", &Camera::backdropTint);
} // namespace

Camera* Camera::main() {
    Engine* e = Engine::currentOrNull();
    return e ? main(*e) : nullptr;
}

Camera* Camera::main(Engine& engine) {
    for (Component* c : engine.scene().components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* camera = dynamic_cast<Camera*>(c)) return camera;
    }
    return nullptr;
}

float Camera::screenWidth() const { return static_cast<float>(engine().system<Input>().screenWidth()); }
float Camera::screenHeight() const { return static_cast<float>(engine().system<Input>().screenHeight()); }

// Solves halfWidth() = worldWidth / 2 for orthographicSize: 9 units on a 9:16 screen give 4.5 /
// 0.5625 = 8. The aspect is read once here, so a screen that changes shape needs another call.
void Camera::fitWidth(float worldWidth) { orthographicSize = worldWidth * 0.5f / aspect(); }

Vec3 Camera::worldToViewport(Vec3 world) const {
    const Vec3 eye = object().position();
    // Turning by minus the camera's rotation puts the offset in the camera's own axes. With size 5
    // and aspect 0.5, halfW is 2.5, so a local x of 2.5 gives 5 / 5 = 1, the right edge.
    const Vec2 local = rotateDegrees(world.xy() - eye.xy(), -object().rotation());
    const float halfH = orthographicSize;
    const float halfW = halfWidth();
    return {(local.x + halfW) / (2.0f * halfW), (local.y + halfH) / (2.0f * halfH), world.z - eye.z};
}

Vec3 Camera::viewportToWorld(Vec3 viewport) const {
    const Vec3 eye = object().position();
    const float halfH = orthographicSize;
    const float halfW = halfWidth();
    const Vec2 local{(viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH};
    const Vec2 world = eye.xy() + rotateDegrees(local, object().rotation());
    return {world.x, world.y, eye.z + viewport.z};
}

Vec3 Camera::screenToViewport(Vec3 screen) const {
    return {screen.x / screenWidth(), screen.y / screenHeight(), screen.z};
}

Vec3 Camera::viewportToScreen(Vec3 viewport) const {
    return {viewport.x * screenWidth(), viewport.y * screenHeight(), viewport.z};
}

Vec3 Camera::screenToWorld(Vec3 screen) const { return viewportToWorld(screenToViewport(screen)); }

Vec3 Camera::worldToScreen(Vec3 world) const { return viewportToScreen(worldToViewport(world)); }

} // namespace engine
