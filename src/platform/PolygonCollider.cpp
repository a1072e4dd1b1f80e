/*
 * Splits an outline into convex pieces whenever the points are set, and keeps them so that
 * buildShapes only has to place them. One collider can therefore yield several polygon shapes, or
 * none.
 */
#include "platform/PolygonCollider.h"

#include <algorithm>

#include "platform/ConvexDecomposition.h"
#include "platform/Log.h"

namespace engine {

PolygonCollider::PolygonCollider() : PolygonCollider({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {}

PolygonCollider::PolygonCollider(std::vector<Vec2> points) : points_(std::move(points)) {
    pieces_ = decomposeConvex(points_, kMaxConvexPieceVertices);
}

void PolygonCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    pieces_ = decomposeConvex(points_, kMaxConvexPieceVertices);
    // An outline of fewer than three points also gives no shape here, but without a warning.
    if (pieces_.empty() && points_.size() >= 3) Log::warning("polygon collider: the outline has no area or crosses itself");
    shapeChanged();
}

void PolygonCollider::buildShapes(const Placement& placement, std::vector<Shape>& out) const {
    const Vec2 o = offset();
    for (const auto& piece : pieces_) {
        Shape s;
        s.kind = Shape::Kind::Polygon;
        s.points.reserve(piece.size());
        // The offset is added before the placement, so it is transformed along with the points.
        for (Vec2 p : piece) s.points.push_back(placement.apply(p + o));
        // A mirroring placement turns the winding around.
        if (placement.mirrors()) std::reverse(s.points.begin(), s.points.end());
        out.push_back(std::move(s));
    }
}

} // namespace engine
