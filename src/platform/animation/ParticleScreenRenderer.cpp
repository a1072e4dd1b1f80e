/*
 * Connects a particle system to the canvas its object sits under, in both directions. While the
 * system emits world-space particles, emitterOnCanvas gives it the place of the element's pivot in
 * canvas units and the element's scale. When the canvas draws, drawScreen builds the map from
 * particle units to output pixels and passes it to the system's own draw.
 */
#include "platform/animation/ParticleScreenRenderer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenRect.h"

namespace engine {

namespace {
const bool registered =
    ComponentRegistry::define<ParticleScreenRenderer>("ParticleScreenRenderer").field("color", &ScreenGraphic::color);
} // namespace

// The first enabled ScreenRect that is not destroyed decides; without one the middle of the box is
// used.
Vec2 ParticleScreenRenderer::pivotOf(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (const auto* rect = dynamic_cast<const ScreenRect*>(c.get())) return rect->pivot;
    }
    return {0.5f, 0.5f};
}

std::optional<ParticleSystem::EmitterFrame> ParticleScreenRenderer::emitterOnCanvas() const {
    const Canvas* canvas = Canvas::drawingCanvasOf(object());
    if (!canvas) return std::nullopt;
    // The screen the player sees; the render system keeps it equal to the picture.
    const Input& input = engine().system<Input>();
    const ScreenPlacement at = canvas->placementOf(object(), static_cast<float>(input.screenWidth()),
                                                   static_cast<float>(input.screenHeight()));
    const Vec2 pivot = pivotOf(object());
    // With local x 10, width 100 and pivot 0.5 the pivot lies at 60; a scale of 2 and an offset of
    // 5 then put it at 125 on the canvas.
    const Vec2 local{at.local.x + pivot.x * at.local.w, at.local.y + pivot.y * at.local.h};
    return ParticleSystem::EmitterFrame{{at.offset.x + local.x * at.scale.x, at.offset.y + local.y * at.scale.y},
                                        at.scale};
}

void ParticleScreenRenderer::drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) {
    const ParticleSystem* particles = object().getComponent<ParticleSystem>();
    if (!particles || particles->particleCount() == 0) return;
    ParticleSystem::PixelMap map;
    if (particles->worldSpace) {
        // Canvas units, from the canvas's bottom left corner.
        const Canvas* canvas = Canvas::drawingCanvasOf(object());
        if (!canvas) return;
        const float k = canvas->unitPixels(context.picture().w);
        // The y axis is negated because canvas units count upwards and pixel rows count downwards.
        map = {Canvas::toPixel({0, 0}, context.picture(), k), {k, 0}, {0, -k}};
    } else {
        // The element's own units about its pivot; a negative scale mirrors the box,
        // and the pivot with it.
        const Vec2 pivot = pivotOf(object());
        const float fx = unitPixels.x >= 0 ? pivot.x : 1.0f - pivot.x;
        // Pixel y runs down from the top of the box, so a pivot of 0 (the bottom) becomes 1 here.
        // Under a negative scale the flip is left out, as the box is already mirrored.
        const float fy = unitPixels.y >= 0 ? 1.0f - pivot.y : pivot.y;
        map = {{box.x + fx * box.w, box.y + fy * box.h}, {unitPixels.x, 0}, {0, -unitPixels.y}};
    }
    particles->draw(context, map, RenderContext::multiply(color, tint));
}

} // namespace engine
