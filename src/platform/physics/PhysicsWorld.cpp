/*
 * Owns the Box2D world and keeps it in agreement with the scene. A step delivers waiting events,
 * pushes moved objects into the simulation, runs it, writes changed poses back and delivers the
 * new events, so handlers run while the simulation is not stepping. Placement versions tell which
 * objects moved since both sides last agreed, and write-back records the versions it causes
 * itself. Contacts are counted per pair of colliders, recorded during the step and queued
 * afterwards as a message for either side. Ray and point queries push moved placements first, so
 * they see the scene as it stands.
 */
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/ScreenInput.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/ConvexDecomposition.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsListener.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace engine {

namespace {

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// Reads back the pointer that attachFixtures stores in the fixtures it makes.
Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
        // Dynamic shares the return after the switch, which also catches a value outside the enum.
        case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

// A validated simulation shape for one piece of a collider.
struct BuiltShape {
    // Tells which of the three shapes below is filled in. They are held by value, so the pointer
    // from get() is valid only as long as this object stays in place.
    b2Shape::Type type = b2Shape::e_polygon;
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;
    const b2Shape* get() const {
        switch (type) {
            case b2Shape::e_circle: return &circle;
            case b2Shape::e_edge: return &edge;
            default: return &polygon;
        }
    }
};

// Smallest polygon area and edge length the simulation accepts without complaint.
constexpr float kMinPolygonArea = b2_linearSlop * b2_linearSlop;
constexpr float kMinEdgeLength = b2_linearSlop;

// Fills the polygon only if the points pass the checks; on false, out is untouched. Because it
// takes the hull, a concave outline keeps its form only if it was split into convex pieces before.
bool buildPolygon(const std::vector<Vec2>& points, b2PolygonShape& out) {
    std::vector<Vec2> hull = convexHull(points);
    // Weld corners the simulation would weld, then take the hull again.
    std::vector<Vec2> welded;
    for (Vec2 p : hull) {
        bool unique = true;
        for (Vec2 q : welded) {
            // Compares with kept corners only. At a limit of 0.005, corners at 0, 0.003 and 0.006
            // along a line leave 0 and 0.006: the middle one is dropped and no longer counts
            // against the last.
            if (Vec2::distance(p, q) < kMinEdgeLength) {
                unique = false;
                break;
            }
        }
        if (unique) welded.push_back(p);
    }
    // Dropping a corner can leave others collinear, or too few for an area, so the hull is taken
    // again before the checks.
    hull = convexHull(welded);
    if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
    // signedArea2 gives twice the area, hence the half. The hull runs counterclockwise, so the
    // value is not negative.
    if (signedArea2(hull) * 0.5f < kMinPolygonArea) return false;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        // The modulo brings in the closing edge from the last corner back to the first.
        if (Vec2::distance(hull[i], hull[(i + 1) % hull.size()]) < kMinEdgeLength) return false;
    }
    b2Vec2 v[b2_maxPolygonVertices];
    for (std::size_t i = 0; i < hull.size(); ++i) v[i] = toB2(hull[i]);
    out.Set(v, static_cast<int32>(hull.size()));
    return true;
}

// Checks one piece and converts it. The type is written before a polygon is built, so out has a
// meaning only when the result is true.
bool buildShape(const Collider::Shape& s, BuiltShape& out) {
    switch (s.kind) {
        case Collider::Shape::Kind::Circle:
            // The negated comparison refuses NaN along with zero and negative radii.
            if (!(s.radius > 0) || !std::isfinite(s.radius) || !std::isfinite(s.center.x) || !std::isfinite(s.center.y))
                return false;
            out.type = b2Shape::e_circle;
            out.circle.m_p = toB2(s.center);
            out.circle.m_radius = s.radius;
            return true;
        case Collider::Shape::Kind::Edge:
            // One test on the sum covers four coordinates, since an infinity or NaN in one of them
            // carries through the addition.
            if (s.points.size() != 2 || !std::isfinite(s.points[0].x + s.points[0].y + s.points[1].x + s.points[1].y))
                return false;
            if (Vec2::distance(s.points[0], s.points[1]) < kMinEdgeLength) return false;
            out.type = b2Shape::e_edge;
            out.edge.SetTwoSided(toB2(s.points[0]), toB2(s.points[1]));
            return true;
        case Collider::Shape::Kind::Polygon:
            for (Vec2 p : s.points) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            }
            out.type = b2Shape::e_polygon;
            return buildPolygon(s.points, out.polygon);
    }
    return false;
}

// Leaves out the pieces that fail and reports their number in one warning. The result can
// therefore be shorter than the input, or empty, and its indices need not match those of the
// pieces.
std::vector<BuiltShape> buildShapes(const Collider& c, const std::vector<Collider::Shape>& pieces) {
    std::vector<BuiltShape> out;
    out.reserve(pieces.size());
    int skipped = 0;
    for (const auto& piece : pieces) {
        BuiltShape b;
        if (buildShape(piece, b)) {
            out.push_back(b);
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        Log::warning("collider on \"" + c.object().name() + "\": " + std::to_string(skipped) +
                     " piece(s) too small or malformed to simulate");
    }
    return out;
}

bool overlaps(const b2AABB& a, const b2AABB& b) { return b2TestOverlap(a, b); }

// The body's own angle when the object's rotation is what was written back from
// it, so a code move of the position alone does not turn the body by a rounding.
float angleFor(const SceneObject& o, const b2Body& b) {
    const float degrees = o.rotation();
    // Turning degrees into radians and back need not give the same float. The comparison is
    // therefore made in degrees, with the same multiplication that writeBack used to produce the
    // object's rotation.
    return degrees == b.GetAngle() * kRadToDeg ? b.GetAngle() : degrees * kDegToRad;
}

// Counts the parents up to the root: 0 for a root object, 2 for a grandchild.
int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

} // namespace

// ---------------------------------------------------------------------------
// Life of the world

// The collider is neither going away nor on an object that is going away.
bool PhysicsWorld::stays(const Collider& c) { return c.live_ && c.isActiveAndEnabled(); }

// An earlier world must let go of its components before adoptExisting runs, because that passes
// over components which still have a world.
PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      listener_(std::make_unique<PhysicsListener>(*this)) {
    world_->SetContactListener(listener_.get());
    world_->SetDestructionListener(listener_.get());
    b2BodyDef ground;
    // A default body is static, at the origin and unturned. Hinges without a connected body hang
    // on it, and its local coordinates equal world coordinates.
    ground_ = world_->CreateBody(&ground);
    if (PhysicsWorld* old = engine.joined<PhysicsWorld>()) {
        Log::warning("a second physics world was made for one engine; the new one takes over");
        old->detachAll();
        engine.leave(*old);
    }
    engine.join(kSlot, *this);
    adoptExisting();
    // Taps do not reach the play field while an advert holds the input.
    engine.system<Input>().setTapHandler([this](Vec2 screen) {
        if (!ScreenInput::blocked()) tapAt(screen);
    });
}

PhysicsWorld::~PhysicsWorld() {
    // The handler captures this, so it must not outlive the world. It is cleared only when leave
    // returns true: a world that was replaced must not take away the handler its successor has
    // set.
    if (engine_.leave(*this)) engine_.system<Input>().setTapHandler(nullptr);
    // The components' pointers are cleared before the simulation frees its bodies and joints, so
    // none is left pointing at freed memory.
    detachAll();
    world_.reset();
}

PhysicsWorld* PhysicsWorld::of(const Engine& engine) { return engine.joined<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::current() {
    Engine* e = Engine::currentOrNull();
    return e ? of(*e) : nullptr;
}

Vec2 PhysicsWorld::gravity() const { return fromB2(world_->GetGravity()); }

void PhysicsWorld::setGravity(Vec2 gravity) {
    world_->SetGravity(toB2(gravity));
    // A sleeping body would go on resting under the new gravity, so dynamic bodies are woken.
    // Gravity does not act on the other types.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    }
}

// Leaves out the ground body, but counts the static bodies made for colliders that have no
// Rigidbody.
std::size_t PhysicsWorld::bodyCount() const { return static_cast<std::size_t>(world_->GetBodyCount() - 1); }

// Counts pairs of touching colliders, triggers included, and not Box2D contacts: two colliders
// that meet in three pieces count once.
std::size_t PhysicsWorld::contactCount() const { return touching_.size(); }

// Drops every handle into the simulation; the components stay as they are and
// simply have no world any more.
void PhysicsWorld::detachAll() {
    // Clears pointers only. The bodies, fixtures and joints themselves stay in the simulation
    // until the b2World is freed.
    for (Rigidbody* rb : bodies_) {
        rb->world_ = nullptr;
        rb->body_ = nullptr;
        rb->colliders_.clear();
        rb->parentBody_ = nullptr;
    }
    for (Collider* c : colliders_) {
        c->world_ = nullptr;
        c->rigidbody_ = nullptr;
        c->ownBody_ = nullptr;
        c->fixtures_.clear();
        c->fixtureChildren_.clear();
    }
    for (HingeJoint* j : joints_) {
        j->world_ = nullptr;
        j->joint_ = nullptr;
    }
    bodies_.clear();
    sortedBodies_.clear();
    colliders_.clear();
    joints_.clear();
    queue_.clear();
    stepContacts_.clear();
    touching_.clear();
}

// Components that were already live when the world was made join it now.
void PhysicsWorld::adoptExisting() {
    const auto& comps = engine_.scene().components();
    // Collects first, then adds bodies before colliders. A collider whose body is already there is
    // fixed to it directly, instead of getting a static body of its own and being rebuilt when the
    // Rigidbody arrives.
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<HingeJoint*> joints;
    for (Component* c : comps) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->live_ && !rb->world_) bodies.push_back(rb);
        if (auto* col = dynamic_cast<Collider*>(c); col && col->live_ && !col->world_) colliders.push_back(col);
        if (auto* j = dynamic_cast<HingeJoint*>(c); j && j->live_ && !j->world_) joints.push_back(j);
    }
    for (Rigidbody* rb : bodies) addBody(*rb);
    for (Collider* c : colliders) addCollider(*c);
    for (HingeJoint* j : joints) addJoint(*j);
}

// ---------------------------------------------------------------------------
// Bodies

void PhysicsWorld::addBody(Rigidbody& rb) {
    // A component that already belongs to a world is left as it is, so a repeated call makes no
    // second body.
    if (rb.world_) return;
    SceneObject& o = rb.object();
    rb.world_ = this;
    b2BodyDef def;
    def.type = toB2(rb.type_);
    def.position = toB2(o.position().xy());
    def.angle = o.rotation() * kDegToRad;
    def.linearVelocity = toB2(rb.velocity_);
    def.angularVelocity = rb.angularVelocity_ * kDegToRad;
    def.linearDamping = rb.linearDamping_;
    def.angularDamping = rb.angularDamping_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation();
    def.bullet = rb.bullet_;
    def.awake = rb.startAwake_;
    // Lets needsSweep get from a body to its component. The ground and the static bodies of lone
    // colliders leave this at zero.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    // The starting pose counts as agreed, so neither the next push nor the next write-back takes
    // the new body for one that moved.
    rb.syncedPosition_ = fromB2(def.position);
    rb.syncedAngle_ = def.angle;
    rb.seenVersion_ = o.placementVersion();
    rb.depth_ = depthOf(o);
    bodies_.push_back(&rb);
    bodiesUnsorted_ = true;
    rb.applyMass();

    // Colliders at and below the object that now have this body as their nearest.
    for (Collider* c : o.getComponentsInChildren<Collider>()) {
        if (c->world_ != this) continue;
        // Moves over a collider that had a static body of its own or hung on a body higher up. One
        // with a nearer body in between finds that body again and is left alone.
        if (findBodyFor(*c) != c->rigidbody_) rebuildCollider(*c);
    }
    // A hinge that was waiting for this body can be made at the next push.
    jointsPending_ = true;
}

// Takes the body out and binds its remaining colliders to the next body above, or to static bodies
// of their own. They are attached again last, when body_ is null and findBodyFor passes this
// component over.
void PhysicsWorld::removeBody(Rigidbody& rb) {
    std::erase(bodies_, &rb);
    std::erase(sortedBodies_, &rb);
    bodiesUnsorted_ = true;
    rb.world_ = nullptr;
    if (!rb.body_) return;

    std::vector<Collider*> attached = std::move(rb.colliders_);
    rb.colliders_.clear();
    std::vector<Collider*> rebind;
    for (Collider* c : attached) {
        // Destroying the body frees its fixtures, so these handles must go before that and must
        // not be destroyed one by one.
        c->fixtures_.clear();
        c->fixtureChildren_.clear();
        if (stays(*c)) rebind.push_back(c);
    }
    // Ends the body's contacts (exit events for the sides that stay) and its joints.
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    // Cleared after DestroyBody, because the end of contact callbacks it sets off still read
    // rigidbody_ to name the body in the exit events.
    for (Collider* c : attached) c->rigidbody_ = nullptr;
    for (Rigidbody* other : bodies_) {
        if (other->parentBody_ == &rb) other->parentBody_ = nullptr;
    }
    // addBody reads these fields, so a body that comes back starts at rest and awake.
    rb.velocity_ = {};
    rb.angularVelocity_ = 0;
    rb.startAwake_ = true;
    for (Collider* c : rebind) attachFixtures(*c);
}

// Refreshes what each body knows of its ancestors and orders the bodies by depth, so a parent is
// handled before its children. The stable sort keeps bodies of equal depth in the order they were
// added.
void PhysicsWorld::sortBodies() {
    for (Rigidbody* rb : bodies_) {
        rb->depth_ = depthOf(rb->object());
        rb->parentObject_ = rb->object().parent();
        rb->parentBody_ = nullptr;
        // Stops at the nearest ancestor that has a body in this world; objects without one in
        // between are passed over.
        for (SceneObject* p = rb->object().parent(); p && !rb->parentBody_; p = p->parent()) {
            for (const auto& comp : p->components()) {
                auto* other = dynamic_cast<Rigidbody*>(comp.get());
                if (other && other->body_ && other->world_ == this && !other->isDestroyed()) {
                    rb->parentBody_ = other;
                    break;
                }
            }
        }
    }
    sortedBodies_ = bodies_;
    std::stable_sort(sortedBodies_.begin(), sortedBodies_.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
    bodiesUnsorted_ = false;
}

// Box2D updates a contact only while one of its bodies is awake and not static. Without this, a
// sleeping body would stay in the air when the shape below it moves away.
void PhysicsWorld::wakeTouching(b2Body* body) {
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
}

// Wakes sleeping bodies whose shapes overlap the collider's bounds, so contacts
// with a shape that appeared or moved under them begin.
void PhysicsWorld::wakeOverlapping(const Collider& c) {
    if (c.fixtures_.empty()) return;
    // Starts from a real box, because a default b2AABB has no set bounds to combine with.
    b2AABB box = c.fixtures_.front()->GetAABB(0);
    for (std::size_t i = 0; i < c.fixtures_.size(); ++i) {
        for (int k = 0; k < c.fixtureChildren_[i]; ++k) box.Combine(c.fixtures_[i]->GetAABB(k));
    }
    const b2Body* own = c.fixtures_.front()->GetBody();
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        // Only sleeping dynamic bodies need waking; those already awake find new contacts by
        // themselves.
        if (b == own || b->GetType() != b2_dynamicBody || b->IsAwake()) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            bool hit = false;
            // Compares bounding boxes, not exact shapes, so a body that is merely close may be
            // woken too. That costs little, as it can fall asleep again.
            for (int k = 0; k < f->GetShape()->GetChildCount() && !hit; ++k) hit = overlaps(box, f->GetAABB(k));
            if (hit) {
                b->SetAwake(true);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Colliders

Rigidbody* PhysicsWorld::findBodyFor(const Collider& c) const {
    // Begins at the collider's own object, so the nearest usable body wins. A Rigidbody that is
    // not live or has no simulation body is passed over; null means the collider needs a static
    // body of its own.
    for (const SceneObject* o = &c.object(); o; o = o->parent()) {
        for (const auto& comp : o->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->body_ && rb->world_ == this && rb->live_ && !rb->isDestroyed()) return rb;
        }
    }
    return nullptr;
}

// Gives the transform from collider-local points into the space of the body. Box2D bodies have no
// scale, so the object's scale has to go into the shape points, and a new scale means new shapes.
Collider::Placement PhysicsWorld::placementOf(const Collider& c) const {
    const SceneObject& o = c.object();
    const SceneObject& bodyObject = c.rigidbody_ ? c.rigidbody_->object() : o;
    const Vec3 s = o.lossyScale();
    Collider::Placement p;
    p.sx = s.x;
    p.sy = s.y;
    // Here the body's pose already holds the object's position and rotation, so only the scale is
    // left. This also serves colliders with a static body of their own.
    if (&bodyObject == &o) {
        p.m00 = s.x;
        p.m11 = s.y;
        return p;
    }
    const float bodyRotation = bodyObject.rotation();
    const float rel = (o.rotation() - bodyRotation) * kDegToRad;
    const float cs = std::cos(rel), sn = std::sin(rel);
    // The columns are the turned axes times the scale. With a relative rotation of 90 degrees and
    // scale (2, 3), the local point (1, 0) goes to (0, 2) and (0, 1) goes to (-3, 0).
    p.m00 = cs * s.x;
    p.m01 = -sn * s.y;
    p.m10 = sn * s.x;
    p.m11 = cs * s.y;
    // The distance between the objects is in world axes, so it is turned back by the body's
    // rotation. With the body at 90 degrees and the collider one unit above it, t is (1, 0).
    p.t = rotateDegrees(o.position().xy() - bodyObject.position().xy(), -bodyRotation);
    return p;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.world_) return;
    // Zero means no id yet. The id is kept when the collider leaves and comes back, and pairKey
    // builds the contact keys from it.
    if (c.id_ == 0) c.id_ = nextColliderId_++;
    c.world_ = this;
    colliders_.push_back(&c);
    attachFixtures(c);
}

void PhysicsWorld::removeCollider(Collider& c) {
    destroyFixtures(c);
    std::erase(colliders_, &c);
    c.world_ = nullptr;
}

// Ends the collider's contacts, so touching neighbours get an exit event and, if they still touch,
// an enter event in a later step. reshapeInPlace avoids this where it can.
void PhysicsWorld::rebuildCollider(Collider& c) {
    destroyFixtures(c);
    attachFixtures(c);
}

// Binds the collider to its nearest body, or to a new static one at the object's pose, and makes a
// fixture for each valid piece. It adds to the fixture lists, so they must be empty when it is
// called.
void PhysicsWorld::attachFixtures(Collider& c) {
    SceneObject& o = c.object();
    Rigidbody* rb = findBodyFor(c);
    b2Body* body = nullptr;
    // Set before placementOf, which reads it to choose the space the points are given in.
    c.rigidbody_ = rb;
    if (rb) {
        body = rb->body_;
        rb->colliders_.push_back(&c);
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(o.position().xy());
        def.angle = o.rotation() * kDegToRad;
        c.ownBody_ = world_->CreateBody(&def);
        body = c.ownBody_;
    }
    c.placement_ = placementOf(c);
    c.seenVersion_ = o.placementVersion();

    std::vector<Collider::Shape> pieces;
    c.buildShapes(c.placement_, pieces);
    for (const BuiltShape& s : buildShapes(c, pieces)) {
        b2FixtureDef def;
        // CreateFixture clones the shape, so this pointer into the temporary list has to last only
        // for the call.
        def.shape = s.get();
        def.density = c.density_;
        def.friction = c.friction_;
        def.restitution = c.restitution_;
        def.isSensor = c.trigger_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixtures_.push_back(body->CreateFixture(&def));
        // Kept index for index with fixtures_; the bounds and ray loops use it to visit a
        // fixture's children.
        c.fixtureChildren_.push_back(s.get()->GetChildCount());
    }
    // Box2D works out the mass anew when it adds a fixture with density, so the component's own
    // mass settings are applied afterwards.
    if (rb) rb->applyMass();
    // An awake dynamic body finds its new contacts in the next step. Otherwise a sleeping
    // neighbour has to be woken, or the contact would not begin.
    if (body->GetType() != b2_dynamicBody || !body->IsAwake()) wakeOverlapping(c);
}

void PhysicsWorld::destroyFixtures(Collider& c) {
    if (c.ownBody_) {
        b2Body* b = c.ownBody_;
        // The handles are cleared before the body goes, since destroying it calls back into this
        // class through onEndContact.
        c.ownBody_ = nullptr;
        c.fixtures_.clear();
        c.fixtureChildren_.clear();
        world_->DestroyBody(b);
    } else if (Rigidbody* rb = c.rigidbody_; rb && rb->body_) {
        std::vector<b2Fixture*> fixtures = std::move(c.fixtures_);
        c.fixtures_.clear();
        c.fixtureChildren_.clear();
        for (b2Fixture* f : fixtures) rb->body_->DestroyFixture(f);
        // Taken off the list before applyMass, so the body no longer counts this collider among
        // its own.
        std::erase(rb->colliders_, &c);
        rb->applyMass();
    }
    c.fixtures_.clear();
    c.fixtureChildren_.clear();
    // Comes last because the exit events raised above still read it to find the body.
    c.rigidbody_ = nullptr;
}

// Changes the shapes of the collider's fixtures where they are, so its contacts
// carry on (no exit and enter for a shape that merely grew). Falls back to
// making the fixtures again when the pieces no longer match.
bool PhysicsWorld::reshapeInPlace(Collider& c) {
    // There is nothing to overwrite, for instance when the earlier pieces were all too small.
    // False, here and below, means the collider was rebuilt and its contacts were not carried on.
    if (c.fixtures_.empty()) {
        rebuildCollider(c);
        return false;
    }
    c.placement_ = placementOf(c);
    std::vector<Collider::Shape> pieces;
    c.buildShapes(c.placement_, pieces);
    std::vector<BuiltShape> shapes = buildShapes(c, pieces);
    bool same = shapes.size() == c.fixtures_.size();
    // The pieces must match in number and kind, position by position, since a fixture's shape can
    // only be overwritten by one of the same class.
    for (std::size_t i = 0; same && i < shapes.size(); ++i) same = shapes[i].type == c.fixtures_[i]->GetType();
    if (!same) {
        rebuildCollider(c);
        return false;
    }
    b2Body* body = c.fixtures_.front()->GetBody();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        b2Shape* target = c.fixtures_[i]->GetShape();
        // The type check above makes these casts valid. Assigning replaces the geometry inside the
        // fixture's own shape, so the fixture and its user data stay.
        switch (shapes[i].type) {
            case b2Shape::e_circle: *static_cast<b2CircleShape*>(target) = shapes[i].circle; break;
            case b2Shape::e_edge: *static_cast<b2EdgeShape*>(target) = shapes[i].edge; break;
            default: *static_cast<b2PolygonShape*>(target) = shapes[i].polygon; break;
        }
    }
    if (c.rigidbody_) {
        // Box2D does not notice a shape changed through its pointer, so the mass is worked out
        // again before the component's settings go on top.
        body->ResetMassData();
        c.rigidbody_->applyMass();
    }
    // Refreshes the shapes' bounds in the broad phase.
    body->SetTransform(body->GetPosition(), body->GetAngle());
    if (body->GetType() == b2_dynamicBody) {
        body->SetAwake(true);
    } else {
        wakeTouching(body);
        wakeOverlapping(c);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::addJoint(HingeJoint& j) {
    if (j.world_) return;
    j.world_ = this;
    joints_.push_back(&j);
    // The joint itself is made in the next push. The hinge and its bodies may therefore be enabled
    // in any order before that.
    jointsPending_ = true;
}

void PhysicsWorld::removeJoint(HingeJoint& j) {
    if (j.joint_) {
        b2Joint* joint = j.joint_;
        j.joint_ = nullptr;
        // Box2D reports only joints that go along with a body to the destruction listener, so this
        // call does not lead to onJointGone.
        world_->DestroyJoint(joint);
    }
    std::erase(joints_, &j);
    j.world_ = nullptr;
}

void PhysicsWorld::onJointGone(b2Joint* joint) {
    // The joint went with one of its bodies. The hinge stays in joints_, so it is made again when
    // both bodies are there.
    if (auto* j = reinterpret_cast<HingeJoint*>(joint->GetUserData().pointer)) {
        j->joint_ = nullptr;
        jointsPending_ = true;
    }
}

// Returns false and changes nothing while one of the bodies is absent. The hinge stays listed and
// gets another try after jointsPending_ is set again.
bool PhysicsWorld::tryCreateJoint(HingeJoint& j) {
    Rigidbody* own = nullptr;
    for (const auto& comp : j.object().components()) {
        auto* rb = dynamic_cast<Rigidbody*>(comp.get());
        if (rb && !rb->isDestroyed()) {
            own = rb;
            break;
        }
    }
    if (!own || !own->body_ || own->world_ != this) return false;
    b2Body* bodyA = ground_;
    Rigidbody* connected = j.connectedBody_.get();
    if (connected) {
        if (!connected->body_ || connected->world_ != this) return false;
        bodyA = connected->body_;
    }
    // Box2D asserts that a joint has two different bodies, so a hinge connected to its own body
    // gets none.
    if (bodyA == own->body_) return false;

    const b2Vec2 worldAnchor = toB2(j.object().transformPoint(j.anchor_));
    b2RevoluteJointDef def;
    def.bodyA = bodyA;
    def.bodyB = own->body_;
    def.localAnchorB = own->body_->GetLocalPoint(worldAnchor);
    if (j.autoConnectedAnchor_) {
        // Both local anchors come from one world point, so the joint starts closed and does not
        // pull the bodies together.
        def.localAnchorA = bodyA->GetLocalPoint(worldAnchor);
    } else if (connected) {
        def.localAnchorA = bodyA->GetLocalPoint(toB2(connected->object().transformPoint(j.connectedAnchor_)));
    } else {
        // The ground body sits unturned at the origin, so world units can be used as its local
        // ones.
        def.localAnchorA = toB2(j.connectedAnchor_);
    }
    // Makes the present pose angle 0. With this body at 50 degrees and the connected one at 20 the
    // reference is 30; when this body has turned to 60, the joint reads 10.
    def.referenceAngle = own->body_->GetAngle() - bodyA->GetAngle();
    def.enableLimit = j.useLimits_;
    def.lowerAngle = j.lowerLimitRadians();
    def.upperAngle = j.upperLimitRadians();
    def.enableMotor = j.useMotor_;
    def.motorSpeed = j.motorSpeed_ * kDegToRad;
    def.maxMotorTorque = std::max(0.0f, j.maxMotorTorque_);
    def.collideConnected = j.enableCollision_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
    j.joint_ = world_->CreateJoint(&def);
    return true;
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::syncTransforms() {
    // Box2D does not allow bodies to be moved while it steps.
    if (!inStep_) pushMovedPlacements();
}

// Carries moves made by code into the simulation. Bodies go before colliders, whose placement is
// relative to a body, and joints come last so that their anchors are taken from the final poses.
void PhysicsWorld::pushMovedPlacements() {
    if (bodiesUnsorted_) sortBodies();
    for (Rigidbody* rb : sortedBodies_) {
        SceneObject& o = rb->object();
        const std::uint64_t v = o.placementVersion();
        if (v == rb->seenVersion_) continue;
        rb->seenVersion_ = v;
        // Re-parenting also changes the placement version.
        if (depthOf(o) != rb->depth_ || o.parent() != rb->parentObject_) bodiesUnsorted_ = true;
        b2Body* b = rb->body_;
        const Vec3 p = o.position();
        const float angle = angleFor(o, *b);
        // Recorded even if the body need not move, because writeBack compares against the pose
        // last agreed on.
        rb->syncedPosition_ = p.xy();
        rb->syncedAngle_ = angle;
        // A new version with the same x, y and angle, say after a move in z alone, ends here and
        // does not wake the body.
        if (p.x == b->GetPosition().x && p.y == b->GetPosition().y && angle == b->GetAngle()) continue;
        b->SetTransform(b2Vec2(p.x, p.y), angle);
        // Moving a sleeping body does not wake it, and its contacts would never end.
        if (b->GetType() == b2_dynamicBody) {
            b->SetAwake(true);
        } else {
            wakeTouching(b);
            for (Collider* c : rb->colliders_) wakeOverlapping(*c);
        }
    }
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        SceneObject& o = c->object();
        const std::uint64_t v = o.placementVersion();
        if (v == c->seenVersion_) continue;
        c->seenVersion_ = v;
        // Re-parenting can make another body the nearest. The rebuild takes pose and placement
        // afresh, so the checks below are not needed then.
        if (findBodyFor(*c) != c->rigidbody_) {
            rebuildCollider(*c);
            continue;
        }
        if (c->ownBody_) {
            b2Body* b = c->ownBody_;
            const Vec3 p = o.position();
            const float angle = angleFor(o, *b);
            if (p.x != b->GetPosition().x || p.y != b->GetPosition().y || angle != b->GetAngle()) {
                b->SetTransform(b2Vec2(p.x, p.y), angle);
                // The first call wakes bodies that rested on the shape at its old place, the
                // second those it overlaps at its new one.
                wakeTouching(b);
                wakeOverlapping(*c);
            }
        }
        // A collider that moves along with its body keeps an equal placement. A difference means a
        // new scale or a shift relative to the body, and both are part of the shape points.
        if (placementOf(*c) != c->placement_) reshapeInPlace(*c);
    }
    if (bodiesUnsorted_) sortBodies();
    if (jointsPending_) {
        // Cleared before the tries, so a hinge whose body is still absent is not tried in every
        // step, but when a body, a hinge or a lost joint sets the flag again.
        jointsPending_ = false;
        for (std::size_t i = 0; i < joints_.size(); ++i) {
            if (!joints_[i]->joint_) tryCreateJoint(*joints_[i]);
        }
    }
}

// Box2D can lock a body's rotation but not one axis of its position, so this is done by hand. The
// position is noted and the frozen velocity stopped before the step; restoreFrozen repairs what
// contacts and joints changed during it.
void PhysicsWorld::holdFrozen() {
    for (Rigidbody* rb : bodies_) {
        if ((rb->constraints_ & Rigidbody::FreezePosition) == 0) continue;
        b2Body* b = rb->body_;
        if (b->GetType() == b2_staticBody) continue;
        rb->heldPosition_ = fromB2(b->GetPosition());
        b2Vec2 v = b->GetLinearVelocity();
        const b2Vec2 before = v;
        if (rb->freezePositionX()) v.x = 0;
        if (rb->freezePositionY()) v.y = 0;
        // Written only on a real change, as Box2D wakes a body that is given a velocity other than
        // zero.
        if (v.x != before.x || v.y != before.y) b->SetLinearVelocity(v);
    }
}

void PhysicsWorld::restoreFrozen() {
    for (Rigidbody* rb : bodies_) {
        if ((rb->constraints_ & Rigidbody::FreezePosition) == 0) continue;
        b2Body* b = rb->body_;
        if (b->GetType() == b2_staticBody) continue;
        b2Vec2 p = b->GetPosition();
        const b2Vec2 moved = p;
        if (rb->freezePositionX()) p.x = rb->heldPosition_.x;
        if (rb->freezePositionY()) p.y = rb->heldPosition_.y;
        // Puts back the frozen axis alone: a body held at x = 2 and pushed to (2.1, 5) returns to
        // (2, 5).
        if (p.x != moved.x || p.y != moved.y) b->SetTransform(p, b->GetAngle());
        b2Vec2 v = b->GetLinearVelocity();
        const b2Vec2 before = v;
        if (rb->freezePositionX()) v.x = 0;
        if (rb->freezePositionY()) v.y = 0;
        if (v.x != before.x || v.y != before.y) b->SetLinearVelocity(v);
    }
}

// Writes back every body whose pose changed since it last agreed with its
// object, also one that came to rest and fell asleep in this very step.
void PhysicsWorld::writeBack() {
    if (bodiesUnsorted_) sortBodies();
    for (Rigidbody* rb : sortedBodies_) {
        b2Body* b = rb->body_;
        // A parent that was written back has carried its child objects along, so a child must be
        // written too, even if its own body stood still. This relies on parents coming first in
        // sortedBodies_.
        const bool parentWrote = rb->parentBody_ && rb->parentBody_->wroteBack_;
        rb->wroteBack_ = false;
        const b2Vec2 p = b->GetPosition();
        const float angle = b->GetAngle();
        // Exact comparison works because the synced values are copies of the body's own numbers,
        // not results of a separate calculation.
        if (!parentWrote && p.x == rb->syncedPosition_.x && p.y == rb->syncedPosition_.y && angle == rb->syncedAngle_)
            continue;
        SceneObject& o = rb->object();
        const Vec3 now = o.position();
        o.setPositionAndRotation({p.x, p.y, now.z}, angle * kRadToDeg);
        rb->syncedPosition_ = fromB2(p);
        rb->syncedAngle_ = angle;
        rb->wroteBack_ = true;
        // Takes over the versions this write has caused; otherwise the next push would read them
        // as moves made by code. The body's colliders on child objects have moved as well.
        rb->seenVersion_ = o.placementVersion();
        for (Collider* c : rb->colliders_) c->seenVersion_ = c->object().placementVersion();
    }
}

// The sweep against fixed shapes only ever moves a body that is awake and not
// static, so without one that asks for it the pass would have nothing to do
// but sweep the bodies that said they need none.
bool PhysicsWorld::needsSweep() const {
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_staticBody || !b->IsAwake() || !b->IsEnabled()) continue;
        const auto* rb = reinterpret_cast<const Rigidbody*>(b->GetUserData().pointer);
        // A kinematic body turns the sweep on whatever its own setting is, and so does a body
        // without a component.
        if (!rb || rb->continuous_ || b->GetType() == b2_kinematicBody) return true;
    }
    return false;
}

// Frozen axes are held after the push, so they stay where code last put the body, and are restored
// before the write-back, so the objects do not receive the drift of the step.
void PhysicsWorld::stepPhysics(float dt) {
    // Exit events of deactivations since the last delivery (fixed updates).
    deliverEvents();
    pushMovedPlacements();
    holdFrozen();
    const bool sweep = needsSweep();
    world_->SetContinuousPhysics(sweep);
    // While this is set, ended contacts are recorded instead of queued, and syncTransforms does
    // nothing.
    inStep_ = true;
    if (timeSimulation_) {
        const auto begin = std::chrono::steady_clock::now();
        world_->Step(dt, kVelocityIterations, kPositionIterations);
        simulationSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    } else {
        world_->Step(dt, kVelocityIterations, kPositionIterations);
    }
    inStep_ = false;
    ++steps_;
    if (sweep) ++sweptSteps_;
    restoreFrozen();
    writeBack();
    // Queued after the write-back, so handlers find the objects in their new poses. Begins and
    // ends keep the order in which the simulation reported them.
    for (const StepContact& c : stepContacts_) queueContact(c);
    stepContacts_.clear();
    deliverEvents();
}

// ---------------------------------------------------------------------------
// Events

std::uint64_t PhysicsWorld::pairKey(const Collider& a, const Collider& b) {
    // Sorting the ids gives one key for both orders: 3 and 5 give 3 * 2^32 + 5 either way. Keys
    // stay distinct as long as ids fit in 32 bits.
    const std::uint64_t x = std::min(a.id_, b.id_), y = std::max(a.id_, b.id_);
    return (x << 32) | y;
}

void PhysicsWorld::onBeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a || !b || a == b) return;
    // A collider of several pieces touches another once, however many pieces touch.
    if (touching_[pairKey(*a, *b)]++ > 0) return;
    StepContact sc{a, b, true, fa->IsSensor() || fb->IsSensor(), {}, {}, {}, {}};
    // Sensors have no contact points in Box2D, so for triggers the point, normal and velocities
    // stay zero.
    if (!sc.trigger) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        const int n = contact->GetManifold()->pointCount;
        b2Vec2 p(0, 0);
        for (int i = 0; i < n; ++i) p += wm.points[i];
        // Takes the middle of the contact points: (0, 0) and (2, 0) give (1, 0). The test avoids a
        // division by zero when there are none.
        if (n > 0) p *= 1.0f / static_cast<float>(n);
        sc.point = fromB2(p);
        sc.normal = fromB2(wm.normal);
        // Read now and not at delivery, when the solver has already changed the velocities through
        // the impact.
        sc.velocityA = fromB2(fa->GetBody()->GetLinearVelocityFromWorldPoint(p));
        sc.velocityB = fromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(p));
    }
    stepContacts_.push_back(sc);
}

void PhysicsWorld::onEndContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a || !b || a == b) return;
    auto it = touching_.find(pairKey(*a, *b));
    if (it == touching_.end()) return;
    // The touch ends with the last piece to part: with three pieces touching, the first two ends
    // lower the count to 2 and 1 and report nothing.
    if (--it->second > 0) return;
    touching_.erase(it);
    StepContact sc{a, b, false, fa->IsSensor() || fb->IsSensor(), {}, {}, {}, {}};
    if (inStep_) {
        stepContacts_.push_back(sc);
        return;
    }
    // Outside the step a contact ends because a shape went away or was made
    // again: only the sides that stay hear of it.
    const EventKind kind = sc.trigger ? EventKind::TriggerExit : EventKind::CollisionExit;
    if (stays(*a)) queueSide(kind, *a, *b, nullptr, true);
    if (stays(*b)) queueSide(kind, *b, *a, nullptr, false);
}

void PhysicsWorld::queueContact(const StepContact& c) {
    EventKind kind;
    if (c.trigger) {
        kind = c.begin ? EventKind::TriggerEnter : EventKind::TriggerExit;
    } else {
        kind = c.begin ? EventKind::CollisionEnter : EventKind::CollisionExit;
    }
    queueSide(kind, *c.a, *c.b, &c, true);
    queueSide(kind, *c.b, *c.a, &c, false);
}

// Builds the message for one side, with self as its receiver. c is null for exits outside the
// step; exits carry no point, normal or velocity in either case.
void PhysicsWorld::queueSide(EventKind kind, Collider& self, Collider& other, const StepContact* c, bool selfIsA) {
    Delivery d;
    d.kind = kind;
    d.target = self.object().ref();
    // A collider on a child object also informs the object of its body. If both are the same
    // object the second target stays empty, so its components are called once.
    if (Rigidbody* rb = self.rigidbody_; rb && &rb->object() != &self.object()) d.bodyTarget = rb->object().ref();
    ContactEvent& e = d.event;
    e.collider = self.ref<Collider>();
    e.otherCollider = other.ref<Collider>();
    e.otherObject = other.object().ref();
    if (other.rigidbody_) e.otherBody = other.rigidbody_->ref<Rigidbody>();
    // Taken now, since the other object may be gone by the time the event is delivered.
    e.otherTag = other.object().tag();
    e.isTrigger = kind == EventKind::TriggerEnter || kind == EventKind::TriggerExit;
    if (c && c->begin && !c->trigger) {
        e.point = c->point;
        // Box2D's normal points from A to B. It is turned round for A, so either side gets a
        // normal that points towards itself.
        e.normal = selfIsA ? -c->normal : c->normal;
        // Self minus other on both sides: a ball falling at (0, -5) onto a resting floor gets (0,
        // -5), and the floor gets (0, 5).
        e.relativeVelocity = selfIsA ? c->velocityA - c->velocityB : c->velocityB - c->velocityA;
    }
    queue_.push_back(std::move(d));
}

void PhysicsWorld::deliverEvents() {
    // A handler that leads back here must not start a second delivery; the loop already running
    // reaches whatever was added.
    if (delivering_ || queue_.empty()) return;
    delivering_ = true;
    // Handlers may queue more (exits of what they deactivate): those come after.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // Moved out first, since handlers may add to the queue, or empty it through detachAll,
        // while this event is still in use.
        Delivery d = std::move(queue_[i]);
        for (const Ref<SceneObject>* target : {&d.target, &d.bodyTarget}) {
            SceneObject* o = target->get();
            if (!o || o->isDestroyed()) continue;
            // The size is read again in each pass because handlers may add or remove components.
            // The shared pointer keeps the component alive during its own call.
            for (std::size_t k = 0; k < o->components().size(); ++k) {
                std::shared_ptr<Component> comp = o->components()[k];
                if (comp->isDestroyed()) continue;
                switch (d.kind) {
                    case EventKind::TriggerEnter:
                        runGuarded("trigger enter", [&] { comp->onTriggerEnter(d.event); });
                        break;
                    case EventKind::TriggerExit:
                        runGuarded("trigger exit", [&] { comp->onTriggerExit(d.event); });
                        break;
                    case EventKind::CollisionEnter:
                        runGuarded("collision enter", [&] { comp->onCollisionEnter(d.event); });
                        break;
                    case EventKind::CollisionExit:
                        runGuarded("collision exit", [&] { comp->onCollisionExit(d.event); });
                        break;
                }
            }
        }
    }
    queue_.clear();
    delivering_ = false;
}

// ---------------------------------------------------------------------------
// Queries

std::optional<RaycastHit> PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, bool hitTriggers) {
    syncTransforms();
    const Vec2 dir = direction.normalized();
    // Without a positive length and a direction there is no ray; the negated comparison also
    // refuses NaN.
    if (!(distance > 0) || dir.sqrLength() == 0) return std::nullopt;
    b2RayCastInput input;
    input.p1 = toB2(origin);
    input.p2 = toB2(origin + dir * distance);
    input.maxFraction = 1.0f;
    std::optional<RaycastHit> best;
    // Fractions run from 0 to the maxFraction of 1, so the first hit found is below this start
    // value.
    float bestFraction = 2.0f;
    for (Collider* c : colliders_) {
        if (c->trigger_ && !hitTriggers) continue;
        for (std::size_t i = 0; i < c->fixtures_.size(); ++i) {
            for (int k = 0; k < c->fixtureChildren_[i]; ++k) {
                b2RayCastOutput out;
                // A ray that starts inside a circle or polygon does not hit that shape in Box2D.
                if (!c->fixtures_[i]->RayCast(&out, input, k)) continue;
                // Ties go to the collider made first.
                if (out.fraction < bestFraction ||
                    (out.fraction == bestFraction && best && c->creationOrder() < best->collider->creationOrder())) {
                    bestFraction = out.fraction;
                    // dir has length 1, so the fraction scales the distance directly: 0.25 of a
                    // ray of 10 is a hit 2.5 units away.
                    best = RaycastHit{c, origin + dir * (distance * out.fraction), fromB2(out.normal),
                                      distance * out.fraction};
                }
            }
        }
    }
    return best;
}

std::vector<Collider*> PhysicsWorld::overlapPointAll(Vec2 worldPoint, bool hitTriggers) {
    syncTransforms();
    std::vector<Collider*> out;
    const b2Vec2 p = toB2(worldPoint);
    for (Collider* c : colliders_) {
        if (c->trigger_ && !hitTriggers) continue;
        for (b2Fixture* f : c->fixtures_) {
            if (f->TestPoint(p)) {
                out.push_back(c);
                // One piece that contains the point is enough, so a collider of several pieces is
                // listed once.
                break;
            }
        }
    }
    // colliders_ is in the order of joining, which changes when a collider is disabled and enabled
    // again; sorting by creation order gives a steady result.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->creationOrder() < b->creationOrder(); });
    return out;
}

Collider* PhysicsWorld::overlapPoint(Vec2 worldPoint, bool hitTriggers) {
    std::vector<Collider*> all = overlapPointAll(worldPoint, hitTriggers);
    // The front is the collider created first, whatever is drawn on top.
    return all.empty() ? nullptr : all.front();
}

// A press of the primary pointer: the objects whose colliders lie under it, as
// the main camera sees it, hear of it. Each object is asked once, in the order
// of its first collider there; one that a tap handler before it deactivated or
// destroyed hears nothing.
void PhysicsWorld::tapAt(Vec2 screenPosition) {
    Camera* camera = Camera::main(engine_);
    if (!camera) return;
    const Vec2 world = camera->screenToWorld({screenPosition.x, screenPosition.y, 0}).xy();
    // Holds references and not plain pointers, because a handler may destroy an object further
    // down the list.
    std::vector<Ref<SceneObject>> hit;
    for (SceneObject* o : objectsAt(world)) hit.push_back(o->ref());
    for (const Ref<SceneObject>& r : hit) {
        SceneObject* o = r.get();
        if (!o || o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (std::size_t k = 0; k < o->components().size(); ++k) {
            std::shared_ptr<Component> comp = o->components()[k];
            // Disabled components are left out of taps, whereas deliverEvents calls them too.
            if (comp->isDestroyed() || !comp->isActiveAndEnabled()) continue;
            runGuarded("tap", [&] { comp->onTap(); });
        }
    }
}

std::vector<SceneObject*> PhysicsWorld::objectsAt(Vec2 worldPoint) {
    std::vector<SceneObject*> out;
    for (Collider* c : overlapPointAll(worldPoint, true)) {
        SceneObject* o = &c->object();
        // Keeps an object at the place of its first collider, so one with several colliders under
        // the point appears once.
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    }
    return out;
}

} // namespace engine
