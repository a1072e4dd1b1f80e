#pragma once

#include <span>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/ScreenPlacement.h"

namespace engine {

class Scene;
class SceneObject;

// The screen layer: its object's children are screen elements laid out on a
// canvas of `referenceResolution` units (a portrait 1080 × 1920), scaled to the
// game's picture by its width. Elements carry a ScreenRect to say where they sit
// (one without it takes its parent's rectangle) and graphics to say what shows.
// Canvases draw after the world, in ascending `sortingOrder` (then creation order),
// each in its child order, parents before children.
//
// A canvas with `capturesInput` takes all input while it is up (its object active
// and the canvas enabled): screen controls of the canvases beneath it get no
// press, and ScreenInput::inputBlocked() tells the play field to ignore the
// pointer and the keys. Full-screen adverts are drawn on such a canvas.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    int sortingOrder = 0;
    bool capturesInput = false;

    Canvas();
    ~Canvas() override;

    struct Entry {
        SceneObject* object = nullptr;
        ScreenPlacement placement;
        Color tint = Color::white(); // from the controls above it and its own
    };

    // Pixels a canvas unit covers on a screen `screenWidth` pixels wide.
    float unitPixels(float screenWidth) const;
    // The canvas's own box in canvas units for a screen of that size.
    ScreenBox bounds(float screenWidth, float screenHeight) const;
    // Every active object of the canvas (its own object first) with its placement,
    // in drawing order.
    std::vector<Entry> layout(float screenWidth, float screenHeight) const;

    // Where `object` (this canvas's object or one below it) lies on the canvas for a
    // screen of that size, as layout() places it.
    ScreenPlacement placementOf(const SceneObject& object, float screenWidth, float screenHeight) const;

    // A box in canvas units as output pixels of the picture (origin top left, y down).
    static PixelRect toPixels(const ScreenBox& box, const PixelRect& picture, float unitPixels);
    // A point in canvas units as an output pixel of the picture.
    static Vec2 toPixel(Vec2 point, const PixelRect& picture, float unitPixels);

    // The canvas that draws `object`: the outermost one on it or above it; null when none.
    static Canvas* drawingCanvasOf(const SceneObject& object);

    // The enabled canvases on active objects that are not inside another canvas, in
    // drawing order. The answer is kept and handed out by reference: it is made
    // again only after the scene's structure or a sorting order changed, and then
    // from the canvases alone, not the whole scene. A walk over the span survives
    // one such remake (the walked order stays alive until the next one), so the
    // drawing loop may call code that asks again.
    static std::span<Canvas* const> inDrawingOrder(const Scene& scene);
};

} // namespace engine
