#pragma once

#include "platform/render/SpriteAsset.h"
#include "platform/ui/ScreenGraphic.h"

namespace engine {

// A picture filling its screen rectangle, tinted by `color` (with alpha). SVG
// sprites are rasterised at the size they are drawn at. Without a sprite it is a
// plain panel of `color`, with corners rounded by `cornerRadius` canvas units.
class ScreenImage : public ScreenGraphic {
public:
    SpriteAsset sprite;
    // Keeps the sprite's proportions, centred in the rectangle, instead of stretching it.
    bool preserveAspect = false;
    float cornerRadius = 0;

    void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) override;
};

} // namespace engine
