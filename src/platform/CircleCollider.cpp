/*
 * Supplies a circle shape for the collider and asks for a reshape only when the radius really
 * changes.
 */
#include "platform/CircleCollider.h"

#include <cmath>

namespace engine {

void CircleCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

void CircleCollider::buildShapes(const Placement& placement, std::vector<Shape>& out) const {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.center = placement.apply(offset());
    // A radius of 0.5 under scales 2 and -3 becomes 1.5.
    s.radius = std::fabs(radius_) * placement.radiusScale();
    out.push_back(std::move(s));
}

} // namespace engine
