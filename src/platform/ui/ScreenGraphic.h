#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderContext.h"

namespace engine {

// Something a canvas draws in its object's screen rectangle (an image, a text, the
// look of a control). Graphics draw in the canvas's child order, parents before
// children, after the world. Like a world renderer's, drawing only reads the scene
// (see WorldRenderer).
class ScreenGraphic : public Component {
public:
    Color color = Color::white();
    Color* tint() override { return &color; }
    // Whether a press on it counts as a press on the screen element (and so on the
    // control it belongs to); a press on an element that is not a target falls
    // through to what lies beneath.
    bool raycastTarget = true;

    // Draws into `box` (output pixels, origin top left). `tint` multiplies the
    // colour (a pressed or disabled control darkens or fades what it holds);
    // `unitPixels` is how many pixels a canvas unit covers at this object's scale.
    virtual void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) = 0;
};

} // namespace engine
