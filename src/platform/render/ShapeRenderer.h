#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/render/WorldRenderer.h"

namespace engine {

enum class ShapeKind { Rectangle, Circle, Polygon };

// A filled shape in the world, for debugging and plain art: a rectangle of `size`
// or a circle of diameter `size.x`, centred on the object, or a convex polygon
// through `points`; all in the object's own units, so they move, turn and scale with it.
class ShapeRenderer : public WorldRenderer {
public:
    ShapeKind shape = ShapeKind::Rectangle;
    Vec2 size{1, 1};
    std::vector<Vec2> points;
    Color color = Color::white();
    Color* tint() override { return &color; }

    void drawWorld(RenderContext& context) override;
};

} // namespace engine
