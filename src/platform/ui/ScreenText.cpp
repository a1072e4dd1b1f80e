/*
 * Draws a text into its screen rectangle. drawScreen turns the font size into pixels, has the
 * texture cache make an image of the text, and places that image by its alignment. An empty or
 * fully transparent text ends the call before any image is asked for.
 */
#include "platform/ui/ScreenText.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<ScreenText>("ScreenText")
                            .field("text", &ScreenText::text)
                            .field("fontSize", &ScreenText::fontSize)
                            .field("color", &ScreenGraphic::color)
                            .field("alignment", &ScreenText::alignment)
                            .field("bold", &ScreenText::bold)
                            .field("wrap", &ScreenText::wrap)
                            .field("raycastTarget", &ScreenGraphic::raycastTarget);
} // namespace

void ScreenText::drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) {
    const Color c = RenderContext::multiply(color, tint);
    if (text.empty() || c.a <= 0) return;
    // A mirrored object has a negative scale, hence the absolute value: size 48 at -0.5 pixels per
    // unit gives 24.
    const int pixels = static_cast<int>(std::lround(fontSize * std::abs(unitPixels.y)));
    if (pixels < 1) return;
    const int h = horizontalPart(alignment);
    const int v = verticalPart(alignment);
    // Zero stands for no wrapping, so a box narrower than a pixel is raised to 1.
    const int wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(box.w))) : 0;
    const TextureCache::Image image = context.textures().text(text, pixels, bold, wrapWidth, h);
    if (!image) return;
    const float w = static_cast<float>(image.width);
    const float ht = static_cast<float>(image.height);
    // For a box at 10, 100 wide, and an image 40 wide, the three cases give 10, 40 and 70. A
    // centred image wider than the box overhangs both sides equally.
    const float x = h == 0 ? box.x : (h == 1 ? box.x + (box.w - w) * 0.5f : box.x + box.w - w);
    const float y = v == 0 ? box.y : (v == 1 ? box.y + (box.h - ht) * 0.5f : box.y + box.h - ht);
    context.drawImage(image, {std::round(x), std::round(y), w, ht}, 0, false, false, c);
}

} // namespace engine
