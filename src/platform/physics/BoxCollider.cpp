/*
 * Registers the box's size as a template field and turns size, offset and placement into one
 * four-point polygon.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/ComponentRegistry.h"

namespace engine {

const bool BoxCollider::registered_ = [] {
    auto d = ComponentRegistry::define<BoxCollider>("BoxCollider");
    withColliderFields(d).field("size", &BoxCollider::size_, kExtent);
    return true;
}();

void BoxCollider::setSize(Vec2 size) {
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

void BoxCollider::buildShapes(const Placement& placement, std::vector<Shape>& out) const {
    const Vec2 h{size_.x * 0.5f, size_.y * 0.5f};
    const Vec2 o = offset();
    Shape s;
    s.kind = Shape::Kind::Polygon;
    // Counterclockwise for a positive size before placement: size {2, 1} at offset {0, 0} starts
    // at (-1, -0.5), then (1, -0.5), (1, 0.5), (-1, 0.5).
    s.points = {placement.apply({o.x - h.x, o.y - h.y}), placement.apply({o.x + h.x, o.y - h.y}),
                placement.apply({o.x + h.x, o.y + h.y}), placement.apply({o.x - h.x, o.y + h.y})};
    out.push_back(std::move(s));
}

} // namespace engine
