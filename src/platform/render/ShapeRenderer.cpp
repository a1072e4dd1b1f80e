/*
 * Draws a filled shape as one convex outline: corners are found in the object's own units, carried
 * through its transform and the camera into pixels, and filled in a single call.
 */
#include "platform/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderContext.h"

namespace engine {

namespace {
// The value itself is not used; initialising the constant is what runs the registration at program
// start.
const bool shapeNames = ComponentRegistry::defineEnum<ShapeKind>(
    {{ShapeKind::Rectangle, "Rectangle"}, {ShapeKind::Circle, "Circle"}, {ShapeKind::Polygon, "Polygon"}});
const bool registered = ComponentRegistry::define<ShapeRenderer>("ShapeRenderer")
                            .field("shape", &ShapeRenderer::shape)
                            .field("size", &ShapeRenderer::size)
                            .field("points", &ShapeRenderer::points)
                            .field("color", &ShapeRenderer::color)
                            .field("sortingLayer", &WorldRenderer::sortingLayer)
                            .field("orderInLayer", &WorldRenderer::orderInLayer);
} // namespace

void ShapeRenderer::drawWorld(RenderContext& context) {
    if (color.a <= 0) return;
    const SceneObject& o = object();
    std::vector<Vec2> pixels;
    auto add = [&](Vec2 local) { pixels.push_back(context.worldToPixel(o.transformPoint(local))); };
    switch (shape) {
        case ShapeKind::Rectangle: {
            const Vec2 h = size * 0.5f;
            add({-h.x, -h.y});
            add({h.x, -h.y});
            add({h.x, h.y});
            add({-h.x, h.y});
            break;
        }
        case ShapeKind::Circle: {
            const float r = size.x * 0.5f;
            const Vec3 s = o.lossyScale();
            // The larger of the two axes counts, so a circle stretched into an ellipse is still
            // smooth along its longer side.
            const float pixelRadius =
                r * std::max(std::abs(s.x) * context.pixelsPerUnitX(), std::abs(s.y) * context.pixelsPerUnitY());
            // Radius 100 gives 75 segments; radius 10 would give 7 and is raised to 12, radius 200
            // would give 150 and is cut to 96.
            const int segments = std::clamp(static_cast<int>(pixelRadius * 0.75f), 12, 96);
            for (int i = 0; i < segments; ++i) {
                const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
                add({r * std::cos(a), r * std::sin(a)});
            }
            break;
        }
        case ShapeKind::Polygon:
            // Taken in the order given, which must run round a convex outline.
            for (Vec2 p : points) add(p);
            break;
    }
    context.fillConvex(pixels, color);
}

} // namespace engine
