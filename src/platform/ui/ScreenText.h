#pragma once

#include <string>

#include "platform/ui/ScreenGraphic.h"
#include "platform/ui/TextAlignment.h"

namespace engine {

// A text in its screen rectangle (DejaVu Sans), placed by `alignment`. The font
// size is the em in canvas units, times the object's scale; with `wrap` long
// lines break at the rectangle's width. Texts are not press targets by default.
class ScreenText : public ScreenGraphic {
public:
    std::string text;
    float fontSize = 48;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
    bool wrap = true;

    ScreenText() { raycastTarget = false; }

    void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) override;
};

} // namespace engine
