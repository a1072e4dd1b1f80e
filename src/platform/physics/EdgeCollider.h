#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

// An open line through the points (object-local, offset added), solid from both
// sides. Edges have no area: they give a body no mass and contain no point.
class EdgeCollider : public Collider {
public:
    EdgeCollider();
    explicit EdgeCollider(std::vector<Vec2> points) : points_(std::move(points)) {}

    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);

protected:
    void buildShapes(const Placement& placement, std::vector<Shape>& out) const override;

private:
    static const bool registered_;

    std::vector<Vec2> points_;
};

} // namespace engine
