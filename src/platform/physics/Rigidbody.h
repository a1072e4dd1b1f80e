#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;

namespace engine {

class Collider;
class HingeJoint;
class SceneObject;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

// A 2D physics body on a scene object. The colliders on this object and on its
// children (down to the next object with a body of its own) make its shape. The
// body exists while the component is enabled on an active object; settings made
// while it does not exist are kept and applied when it is made. It is made at
// rest unless a velocity was set since it last went away.
//
// Units: metres, seconds, degrees (rotation, angular velocity), counterclockwise
// positive.
class Rigidbody : public Component {
public:
    // Movement constraints, combinable with |.
    enum Constraints : unsigned {
        FreezeNone = 0,
        FreezePositionX = 1,
        FreezePositionY = 2,
        FreezeRotation = 4,
        FreezePosition = FreezePositionX | FreezePositionY,
        FreezeAll = FreezePosition | FreezeRotation,
    };

    Rigidbody() = default;
    explicit Rigidbody(BodyType type) : type_(type) {}
    ~Rigidbody() override;

    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType type);

    // Linear velocity in m/s; angular velocity in degrees per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);

    // The mass in kg. With useAutoMass the mass comes from the colliders' areas
    // and densities instead, and setMass is ignored.
    float mass() const;
    void setMass(float kilograms);
    bool useAutoMass() const { return useAutoMass_; }
    void setUseAutoMass(bool automatic);
    // The rotational inertia (kg m^2, about the centre of mass) of a body whose
    // shapes give it none, such as a body without colliders that others are
    // joined to. Without it such a body cannot turn.
    float inertia() const { return inertia_; }
    void setInertia(float kilogramMetres2);

    float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float damping);
    float angularDamping() const { return angularDamping_; }
    void setAngularDamping(float damping);

    // A frozen axis keeps its coordinate through every step: forces, gravity and
    // contacts do not move it. Code moves still do.
    unsigned constraints() const { return constraints_; }
    void setConstraints(unsigned constraints);
    bool freezePositionX() const { return (constraints_ & FreezePositionX) != 0; }
    bool freezePositionY() const { return (constraints_ & FreezePositionY) != 0; }
    bool freezeRotation() const { return (constraints_ & FreezeRotation) != 0; }

    // Continuous collision against other moving bodies too, for fast small
    // bodies (against static and kinematic bodies it is always on).
    bool isBullet() const { return bullet_; }
    void setBullet(bool bullet);

    // Whether steps in which this body moves sweep moving bodies against static
    // and kinematic shapes (on by default). The sweep is one pass over the whole
    // world, run in each step where some awake moving body asks for it; a body
    // that is slow for its size against every shape it meets can do without, so
    // a step in which only such bodies move skips the pass (they are still swept
    // in steps where another body asks for it). Kinematic bodies always ask.
    bool continuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // A sleeping body does not move until something touches it, a force or a
    // velocity is given to it, or code moves it.
    void sleep();
    void wakeUp();
    bool isAwake() const;
    bool isSleeping() const { return !isAwake(); }

    // Forces act over the next physics step; impulses change the velocity at once.
    void addForce(Vec2 force, ForceMode mode = ForceMode::Force);
    void addImpulse(Vec2 impulse) { addForce(impulse, ForceMode::Impulse); }
    void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode = ForceMode::Force);
    // Torque in N m (an impulse in N m s).
    void addTorque(float torque, ForceMode mode = ForceMode::Force);

    // The body's pose as the physics world has it (its object's pose otherwise).
    Vec2 position() const;
    float rotation() const;
    Vec2 worldCenterOfMass() const;
    // The velocity of the body at a world point.
    Vec2 pointVelocity(Vec2 worldPoint) const;

    // True while the body exists in a physics world.
    bool simulated() const { return body_ != nullptr; }
    // The colliders that make up this body's shape.
    const std::vector<Collider*>& attachedColliders() const { return colliders_; }

    // Gives `copy`, this body's copy in a simulation of its own (the tests' replica
    // of the physics world), the mass this body has: the set mass with its shapes'
    // inertia scaled alike, or the shapes' own mass under auto mass.
    void giveMassTo(b2Body* copy) const { fitMass(copy, mass_, useAutoMass_, inertia_); }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class HingeJoint;
    static const bool registered_;

    void applyMass();
    // Gives a dynamic body its mass: from its shapes when automatic, else the
    // given mass with the inertia of its shapes scaled alike.
    // A body with no inertia from its shapes takes shapelessInertia (kg m^2).
    static void fitMass(b2Body* body, float kilograms, bool automatic, float shapelessInertia = 0);
    void applyFixedRotation();

    BodyType type_ = BodyType::Dynamic;
    Vec2 velocity_{};
    float angularVelocity_ = 0; // degrees per second
    float gravityScale_ = 1;
    float mass_ = 1;
    bool useAutoMass_ = false;
    float inertia_ = 0; // kg m^2, used only when the shapes give none
    float linearDamping_ = 0;
    float angularDamping_ = 0.05f;
    Constraints constraints_ = FreezeNone;
    bool bullet_ = false;
    bool continuous_ = true;
    bool startAwake_ = true;

    // Kept by the physics world while the body exists.
    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider*> colliders_;
    Rigidbody* parentBody_ = nullptr; // nearest body above this one
    const SceneObject* parentObject_ = nullptr;
    int depth_ = 0;
    std::uint64_t seenVersion_ = 0; // placement version last pushed or written
    bool wroteBack_ = false;        // written back in the current step
    bool live_ = false;
    Vec2 heldPosition_{};        // frozen coordinates during a step
    Vec2 syncedPosition_{};      // the body's pose when it and its object last agreed
    float syncedAngle_ = 0;      // radians
};

} // namespace engine
