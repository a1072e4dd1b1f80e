#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// A circle around the offset. Its radius is scaled by the larger of the object's
// two axis scales.
class CircleCollider : public Collider {
public:
    CircleCollider() = default;
    explicit CircleCollider(float radius) : radius_(radius) {}

    float radius() const { return radius_; }
    void setRadius(float radius);

protected:
    void buildShapes(const Placement& placement, std::vector<Shape>& out) const override;

private:
    static const bool registered_;

    float radius_ = 0.5f;
};

} // namespace engine
