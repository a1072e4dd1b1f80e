#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldBounds.h"
#include "platform/core/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody;

// Base of the 2D colliders. A collider's shape is given in its object's local
// units (offset and sizes are scaled, rotated and placed by the object's world
// placement) and belongs to the nearest body on its object or above it; with no
// body there it is static scenery. Rescaling the object, or moving a child
// collider relative to its body, rebuilds the shape before the next physics step.
class Collider : public Component {
public:
    ~Collider() override;

    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);

    // A trigger reports trigger events and does not push anything.
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);

    float friction() const { return friction_; }
    void setFriction(float friction);
    float restitution() const { return restitution_; }
    void setRestitution(float restitution);
    // kg per square metre; counts toward the body's mass only when it uses auto mass.
    float density() const { return density_; }
    void setDensity(float density);

    // The body this collider belongs to; null for static scenery.
    Rigidbody* attachedRigidbody() const { return rigidbody_; }
    // True while the shape exists in a physics world.
    bool simulated() const { return !fixtures_.empty(); }
    // Whether the world point lies inside the shape (edges contain no point).
    bool overlapPoint(Vec2 worldPoint) const;

    void onEnable() override;
    void onDisable() override;

    // Maps collider-local points (offset already added) into the body's frame.
    struct Placement {
        float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
        Vec2 t{};
        float sx = 1, sy = 1; // the object's scale relative to the body
        Vec2 apply(Vec2 p) const { return {m00 * p.x + m01 * p.y + t.x, m10 * p.x + m11 * p.y + t.y}; }
        // Scale for radii: the larger of the two axis scales.
        float radiusScale() const;
        bool mirrors() const { return (sx < 0) != (sy < 0); }
        bool operator==(const Placement&) const = default;
    };

    // One piece of the collider's shape, in the body's frame.
    struct Shape {
        enum class Kind { Circle, Polygon, Edge };
        Kind kind = Kind::Polygon;
        std::vector<Vec2> points; // polygon: convex, at most 8 points; edge: 2 points
        Vec2 center{};            // circle
        float radius = 0;         // circle
    };

protected:
    // The pieces of the shape for the given placement.
    virtual void buildShapes(const Placement& placement, std::vector<Shape>& out) const = 0;
    // Subclasses call this when their geometry changes.
    void shapeChanged();

    // How far from its object a shape's numbers may reach, in world units.
    static constexpr FieldBounds kExtent{-1e4f, 1e4f};

    // Adds the fields every collider has to a collider type's registration for
    // templates: offset, isTrigger, friction, restitution, density.
    template <class Definition>
    static Definition& withColliderFields(Definition& d) {
        d.field("offset", &Collider::offset_, kExtent)
            .field("isTrigger", &Collider::trigger_)
            .field("friction", &Collider::friction_, {0, 1e3f})
            .field("restitution", &Collider::restitution_, {0, 1e3f})
            .field("density", &Collider::density_, {0, 1e6f});
        return d;
    }

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    void refreshContacts();

    Vec2 offset_{};
    bool trigger_ = false;
    float friction_ = 0.4f;
    float restitution_ = 0;
    float density_ = 1;

    // Kept by the physics world while the shape exists.
    PhysicsWorld* world_ = nullptr;
    Rigidbody* rigidbody_ = nullptr; // the body the fixtures are on, or null
    b2Body* ownBody_ = nullptr;      // static body of its own when rigidbody_ is null
    std::vector<b2Fixture*> fixtures_;
    std::vector<int> fixtureChildren_; // child count of each fixture's shape
    Placement placement_{};
    std::uint64_t seenVersion_ = 0;
    std::uint32_t id_ = 0;
    bool live_ = false;
};

} // namespace engine
