#pragma once

#include <vector>

#include "platform/Collider.h"

namespace engine {

// A simple polygon through the points (object-local, offset added, either
// winding). Concave outlines and outlines of more than eight points are split
// into convex pieces.
class PolygonCollider : public Collider {
public:
    PolygonCollider();
    explicit PolygonCollider(std::vector<Vec2> points);

    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);
    // The convex pieces the outline was split into (object-local, counterclockwise).
    const std::vector<std::vector<Vec2>>& pieces() const { return pieces_; }

protected:
    void buildShapes(const Placement& placement, std::vector<Shape>& out) const override;

private:
    std::vector<Vec2> points_;
    std::vector<std::vector<Vec2>> pieces_;
};

} // namespace engine
