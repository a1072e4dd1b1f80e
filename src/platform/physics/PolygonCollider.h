#pragma once

#include <vector>

#include "platform/physics/Collider.h"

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
    const std::vector<std::vector<Vec2>>& pieces() const;

protected:
    void buildShapes(const Placement& placement, std::vector<Shape>& out) const override;

private:
    static const bool registered_;

    std::vector<Vec2> points_;
    // Split again whenever the points differ from the ones last split (templates
    // write the points directly).
    mutable std::vector<Vec2> splitPoints_;
    mutable std::vector<std::vector<Vec2>> pieces_;
    mutable bool split_ = false;
};

} // namespace engine
