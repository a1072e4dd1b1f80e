/*
 * Draws a sprite at its object's place, sized by the source, the object's scale and the camera.
 * The box is rounded to whole pixels; then either a raster already turned is copied upright, or an
 * upright raster is turned while it is drawn.
 */
#include "platform/render/SpriteRenderer.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteSource.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<SpriteRenderer>("SpriteRenderer")
                            .field("sprite", &SpriteRenderer::sprite)
                            .field("color", &SpriteRenderer::color)
                            .field("flipX", &SpriteRenderer::flipX)
                            .field("flipY", &SpriteRenderer::flipY)
                            .field("pivot", &SpriteRenderer::pivot)
                            .field("sortingLayer", &WorldRenderer::sortingLayer)
                            .field("orderInLayer", &WorldRenderer::orderInLayer);
} // namespace

Vec2 SpriteRenderer::worldSize() const {
    if (sprite.file.empty()) return {};
    auto source = SpriteSource::get(sprite.file);
    if (!source) return {};
    const Vec3 s = object().lossyScale();
    // Without the sign of the scale, which only mirrors the picture.
    return {source->width() / kPixelsPerUnit * std::abs(s.x), source->height() / kPixelsPerUnit * std::abs(s.y)};
}

void SpriteRenderer::drawWorld(RenderContext& context) {
    if (sprite.file.empty() || color.a <= 0) return;
    auto source = SpriteSource::get(sprite.file);
    if (!source) return;
    const Vec3 s = object().lossyScale();
    const float w = source->width() / kPixelsPerUnit * std::abs(s.x) * context.pixelsPerUnitX();
    const float h = source->height() / kPixelsPerUnit * std::abs(s.y) * context.pixelsPerUnitY();
    const int pw = static_cast<int>(std::lround(w));
    const int ph = static_cast<int>(std::lround(h));
    // A side under half a pixel rounds to 0 and there is nothing to rasterise.
    if (pw < 1 || ph < 1) return;
    // A negative scale mirrors as well, so together with the flip flag the two cancel out.
    const bool fx = flipX != (s.x < 0);
    const bool fy = flipY != (s.y < 0);
    // The pivot, measured in the drawn box from its top left (mirrored with the picture).
    const float px = (fx ? 1.0f - pivot.x : pivot.x) * static_cast<float>(pw);
    // The pivot is measured upwards but pixels run down: pivot.y 0 in a box 100 high gives py 100,
    // its bottom edge.
    const float py = (fy ? pivot.y : 1.0f - pivot.y) * static_cast<float>(ph);
    const Vec2 at = context.worldToPixel(object().position().xy());
    // Whole pixels, so a raster of the box's own size is copied without resampling.
    const PixelRect dst{std::round(at.x - px), std::round(at.y - py), static_cast<float>(pw), static_cast<float>(ph)};
    const Vec2 centre{px, py};
    const float angle = -(object().rotation() - context.cameraRotation());
    // Brought into -180 to 180, so 350 becomes -10 and a full turn counts as upright. Under half a
    // degree would round to 0 below, hence the limit.
    const float turn = std::remainder(angle, 360.0f);
    if (context.softwareRenderer() && source->isVector() && std::abs(turn) >= 0.5f) {
        // Rasterised turned (to the nearest degree) about the box's centre, then
        // copied upright so that centre lands where turning about the pivot puts it.
        const int degrees = static_cast<int>(std::lround(turn));
        const TextureCache::Image turned = context.textures().turnedSprite(*source, pw, ph, degrees, fx, fy);
        if (turned) {
            const float r = static_cast<float>(degrees) * kDegToRad;
            // The offset from the pivot to the box's centre, turned by the same angle. With an
            // offset of (50, 0) and 90 degrees, the centre lands 50 pixels below the pivot.
            const float ox = static_cast<float>(pw) * 0.5f - px, oy = static_cast<float>(ph) * 0.5f - py;
            const Vec2 c{at.x + ox * std::cos(r) - oy * std::sin(r), at.y + ox * std::sin(r) + oy * std::cos(r)};
            const float tw = static_cast<float>(turned.width), th = static_cast<float>(turned.height);
            // The raster already holds the turn and the mirroring, so neither is applied again.
            context.drawImage(turned, {std::round(c.x - tw * 0.5f), std::round(c.y - th * 0.5f), tw, th}, 0, false,
                              false, color);
            return;
        }
    }
    // Also reached when no turned raster was given; the angle then applies about the pivot, passed
    // as a point within the box.
    const TextureCache::Image image = context.textures().sprite(*source, pw, ph);
    context.drawImage(image, dst, angle, fx, fy, color, &centre);
}

} // namespace engine
