#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// A rectangle of the given size around the offset, in the object's local units.
class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec2 size) : size_(size) {}

    Vec2 size() const { return size_; }
    void setSize(Vec2 size);

protected:
    void buildShapes(const Placement& placement, std::vector<Shape>& out) const override;

private:
    static const bool registered_;

    Vec2 size_{1, 1};
};

} // namespace engine
