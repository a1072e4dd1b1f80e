#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/SpriteAsset.h"

namespace engine {

class Engine;

// An orthographic camera. It looks at its object's world position (turned with
// the object's rotation), shows `orthographicSize` world units above and below
// that point, and as much to each side as the screen's aspect ratio allows.
//
// Three kinds of points: screen (pixels, origin bottom left, y up), viewport
// (0..1 across the screen, y up) and world. The z of a screen or viewport point
// is the distance in front of the camera, so a world point's z is the camera's
// z plus that distance, and back.
class Camera : public Component {
public:
    // Half the height of the view, in world units.
    float orthographicSize = 5.0f;
    // What shows where nothing is drawn.
    Color backgroundColor{250.0f / 255.0f, 236.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    // A picture filling the whole window under the game's picture, so that the
    // bars of a window of another shape show it (tinted) instead of black.
    SpriteAsset backdrop;
    Color backdropTint = Color::white();

    // The first camera that is enabled on an active object, in creation order.
    static Camera* main();
    static Camera* main(Engine& engine);

    // The screen it draws on (the engine's input screen size), and its width ÷ height.
    float screenWidth() const;
    float screenHeight() const;
    float aspect() const { return screenWidth() / screenHeight(); }
    float halfWidth() const { return orthographicSize * aspect(); }

    // Sizes the view so that `worldWidth` world units fill the screen's width.
    void fitWidth(float worldWidth);

    Vec3 worldToViewport(Vec3 world) const;
    Vec3 viewportToWorld(Vec3 viewport) const;
    Vec3 screenToViewport(Vec3 screen) const;
    Vec3 viewportToScreen(Vec3 viewport) const;
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;
};

} // namespace engine
