/*
 * Draws a canvas picture: a rounded panel when no sprite file is named, otherwise the sprite's
 * raster fitted to the box. The registration at load time ties the members to their field names,
 * and drawScreen reads those members on each draw. The raster is asked of the context's texture
 * cache at the very pixel size it will cover.
 */
#include "platform/ui/ScreenImage.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/render/SpriteSource.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<ScreenImage>("ScreenImage")
                            .field("sprite", &ScreenImage::sprite)
                            .field("color", &ScreenGraphic::color)
                            .field("preserveAspect", &ScreenImage::preserveAspect)
                            .field("cornerRadius", &ScreenImage::cornerRadius)
                            .field("raycastTarget", &ScreenGraphic::raycastTarget);
} // namespace

void ScreenImage::drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) {
    const Color c = RenderContext::multiply(color, tint);
    if (c.a <= 0 || box.w <= 0 || box.h <= 0) return;
    if (sprite.file.empty()) {
        // The radius is in canvas units and takes the smaller axis scale: 12 units at {2, 1.5}
        // pixels per unit give 18 pixels.
        context.fillRoundedRect(box, cornerRadius * std::min(unitPixels.x, unitPixels.y), c);
        return;
    }
    auto source = SpriteSource::get(sprite.file);
    if (!source) return;
    PixelRect dst = box;
    if (preserveAspect && source->width() > 0 && source->height() > 0) {
        // The tighter axis decides: a 200x100 sprite in a 100x100 box gets s = 0.5, so it draws
        // 100x50, 25 pixels down.
        const float s =
            std::min(box.w / static_cast<float>(source->width()), box.h / static_cast<float>(source->height()));
        dst.w = static_cast<float>(source->width()) * s;
        dst.h = static_cast<float>(source->height()) * s;
        dst.x = box.x + (box.w - dst.w) * 0.5f;
        dst.y = box.y + (box.h - dst.h) * 0.5f;
    }
    // Whole pixels, so the raster is copied as it was made.
    const float x0 = std::round(dst.x), y0 = std::round(dst.y);
    const float x1 = std::round(dst.x + dst.w), y1 = std::round(dst.y + dst.h);
    // The size comes from the rounded edges, so pictures sharing an edge meet without a gap: x
    // 10.4 and width 20.2 give edges 10 and 31, 21 pixels wide.
    const int pw = static_cast<int>(x1 - x0), ph = static_cast<int>(y1 - y0);
    if (pw < 1 || ph < 1) return;
    const TextureCache::Image image = context.textures().sprite(*source, pw, ph);
    context.drawImage(image, {x0, y0, static_cast<float>(pw), static_cast<float>(ph)}, 0, false, false, c);
}

} // namespace engine
