/*
 * Registers the radius as a template field and builds one circle from it, the offset and the
 * placement.
 */
#include "platform/physics/CircleCollider.h"

#include "platform/core/ComponentRegistry.h"

#include <cmath>

namespace engine {

const bool CircleCollider::registered_ = [] {
    auto d = ComponentRegistry::define<CircleCollider>("CircleCollider");
    withColliderFields(d).field("radius", &CircleCollider::radius_, {0, 1e4f});
    return true;
}();

void CircleCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

void CircleCollider::buildShapes(const Placement& placement, std::vector<Shape>& out) const {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.center = placement.apply(offset());
    // The sign of the radius is dropped: -0.5 under axis scales 2 and -3 gives 0.5 * 3 = 1.5.
    s.radius = std::fabs(radius_) * placement.radiusScale();
    out.push_back(std::move(s));
}

} // namespace engine
