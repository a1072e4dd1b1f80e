/*
 * Turns a list of object-local points into separate two-point edge shapes in the body's space;
 * setting new points stores them first and then reports the change of shape.
 */
#include "platform/physics/EdgeCollider.h"

#include "platform/core/ComponentRegistry.h"

namespace engine {

const bool EdgeCollider::registered_ = [] {
    auto d = ComponentRegistry::define<EdgeCollider>("EdgeCollider");
    withColliderFields(d).field("points", &EdgeCollider::points_, kExtent);
    return true;
}();

EdgeCollider::EdgeCollider() : points_{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

void EdgeCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    shapeChanged();
}

void EdgeCollider::buildShapes(const Placement& placement, std::vector<Shape>& out) const {
    // Starts at 1 to join each point to the one before it: four points give three edges, a single
    // point or none gives nothing.
    for (std::size_t i = 1; i < points_.size(); ++i) {
        Shape s;
        s.kind = Shape::Kind::Edge;
        s.points = {placement.apply(points_[i - 1] + offset()), placement.apply(points_[i] + offset())};
        out.push_back(std::move(s));
    }
}

} // namespace engine
