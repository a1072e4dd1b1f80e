#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/render/WorldRenderer.h"
#include "platform/ui/TextAlignment.h"

namespace engine {

// A text in the world, at its object's position and turned with it. The font size
// is the height of the em in world units (times the object's world scale); the
// alignment says where the text lies around the object's position.
class TextRenderer : public WorldRenderer {
public:
    std::string text;
    float fontSize = 0.5f;
    Color color = Color::white();
    Color* tint() override { return &color; }
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;

    void drawWorld(RenderContext& context) override;
};

} // namespace engine
