/*
 * Turns an outline of points into convex polygon shapes for a collider. The splitting is lazy:
 * setPoints only stores the outline and reports the change, while buildShapes fetches the pieces
 * through pieces(), which splits again when the outline differs.
 */
#include "platform/physics/PolygonCollider.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/ConvexDecomposition.h"

namespace engine {

const bool PolygonCollider::registered_ = [] {
    auto d = ComponentRegistry::define<PolygonCollider>("PolygonCollider");
    withColliderFields(d).field("points", &PolygonCollider::points_, kExtent);
    return true;
}();

PolygonCollider::PolygonCollider() : PolygonCollider({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {}

PolygonCollider::PolygonCollider(std::vector<Vec2> points) : points_(std::move(points)) {}

void PolygonCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    shapeChanged();
}

const std::vector<std::vector<Vec2>>& PolygonCollider::pieces() const {
    // split_ covers the first call: an empty outline would otherwise equal the still empty
    // splitPoints_ and count as split.
    if (!split_ || splitPoints_ != points_) {
        pieces_ = decomposeConvex(points_, kMaxConvexPieceVertices);
        splitPoints_ = points_;
        split_ = true;
        // An empty result is cached too, so a bad outline warns once per change, not on every
        // call.
        if (pieces_.empty() && points_.size() >= 3) {
            Log::warning("polygon collider: the outline has no area or crosses itself");
        }
    }
    return pieces_;
}

void PolygonCollider::buildShapes(const Placement& placement, std::vector<Shape>& out) const {
    const Vec2 o = offset();
    for (const auto& piece : pieces()) {
        Shape s;
        s.kind = Shape::Kind::Polygon;
        s.points.reserve(piece.size());
        // The offset is added in object space, so the placement acts on it as well.
        for (Vec2 p : piece) s.points.push_back(placement.apply(p + o));
        // A mirroring placement turns the winding around.
        if (placement.mirrors()) std::reverse(s.points.begin(), s.points.end());
        out.push_back(std::move(s));
    }
}

} // namespace engine
