/*
 * Draws a text component in the world as an image from the context's texture cache, and registers
 * the component and its alignment names with the registry during static initialisation. Drawing
 * works out a pixel size from font size, object scale and camera zoom, fetches the image, then
 * places it so that the point chosen by the alignment sits on the object's position.
 */
#include "platform/render/TextRenderer.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderContext.h"

namespace engine {

namespace {
// Screen texts share these names.
const bool alignmentNames = ComponentRegistry::defineEnum<TextAlignment>({{TextAlignment::UpperLeft, "UpperLeft"},
                                                                          {TextAlignment::UpperCenter, "UpperCenter"},
                                                                          {TextAlignment::UpperRight, "UpperRight"},
                                                                          {TextAlignment::MiddleLeft, "MiddleLeft"},
                                                                          {TextAlignment::MiddleCenter, "MiddleCenter"},
                                                                          {TextAlignment::MiddleRight, "MiddleRight"},
                                                                          {TextAlignment::LowerLeft, "LowerLeft"},
                                                                          {TextAlignment::LowerCenter, "LowerCenter"},
                                                                          {TextAlignment::LowerRight, "LowerRight"}});
// The sorting fields are named through WorldRenderer, which declares them, so they are registered
// beside the text's own.
const bool registered = ComponentRegistry::define<TextRenderer>("TextRenderer")
                            .field("text", &TextRenderer::text)
                            .field("fontSize", &TextRenderer::fontSize)
                            .field("color", &TextRenderer::color)
                            .field("alignment", &TextRenderer::alignment)
                            .field("bold", &TextRenderer::bold)
                            .field("sortingLayer", &WorldRenderer::sortingLayer)
                            .field("orderInLayer", &WorldRenderer::orderInLayer);
} // namespace

void TextRenderer::drawWorld(RenderContext& context) {
    if (text.empty() || color.a <= 0) return;
    // Only the vertical scale sets the text size; the absolute value keeps it positive on a
    // mirrored object.
    const float scale = std::abs(object().lossyScale().y);
    // A font size of 0.5 at scale 2 with 48 pixels per unit gives 48 pixels. Anything that rounds
    // to zero is not drawn.
    const int pixels = static_cast<int>(std::lround(fontSize * scale * context.pixelsPerUnitY()));
    if (pixels < 1) return;
    const int h = horizontalPart(alignment);
    const int v = verticalPart(alignment);
    const TextureCache::Image image = context.textures().text(text, pixels, bold, 0, h);
    if (!image) return;
    const float w = static_cast<float>(image.width);
    const float ht = static_cast<float>(image.height);
    // The anchor inside the image, measured from its top left corner: for an image 120 wide, ox is
    // 0, 60 or 120 for left, centre or right.
    const float ox = h == 0 ? 0.0f : (h == 1 ? w * 0.5f : w);
    const float oy = v == 0 ? 0.0f : (v == 1 ? ht * 0.5f : ht);
    const Vec2 at = context.worldToPixel(object().position().xy());
    // The corner is rounded to whole pixels, so the anchor may lie up to half a pixel from the
    // exact position on each axis.
    const PixelRect dst{std::round(at.x - ox), std::round(at.y - oy), w, ht};
    const Vec2 centre{ox, oy};
    // The angle is relative to the camera, so an object turned as far as the camera is drawn
    // upright. The anchor is passed as the centre, keeping the aligned point in place as the text
    // turns.
    context.drawImage(image, dst, -(object().rotation() - context.cameraRotation()), false, false, color, &centre);
}

} // namespace engine
