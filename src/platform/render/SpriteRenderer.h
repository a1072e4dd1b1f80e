#pragma once

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/render/SpriteAsset.h"
#include "platform/render/WorldRenderer.h"

namespace engine {

// Draws a sprite at its object: 100 sprite pixels to a world unit, times the
// object's world scale, turned with the object. SVG sprites are rasterised at the
// size they are drawn at; bitmaps are scaled.
class SpriteRenderer : public WorldRenderer {
public:
    SpriteAsset sprite;
    Color color = Color::white(); // tint, with alpha
    Color* tint() override { return &color; }
    bool flipX = false;
    bool flipY = false;
    // The point of the sprite that sits on the object's position, 0..1 from the bottom left.
    Vec2 pivot{0.5f, 0.5f};

    static constexpr float kPixelsPerUnit = 100.0f;

    // The sprite's size in world units at the object's current scale; zero without a sprite.
    Vec2 worldSize() const;

    void drawWorld(RenderContext& context) override;
};

} // namespace engine
