// Bodies and shapes: freezing, rescaling, moves made by code, fast bodies,
// repeatable runs, taps on shapes and physics components read from templates.

#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/EdgeCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PolygonCollider.h"
#include "platform/render/Camera.h"
#include "support/PhysicsReplica.h"

namespace {

using engine::BoxCollider;
using engine::CircleCollider;
using engine::Engine;
using engine::HingeJoint;
using engine::PhysicsWorld;
using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec2;
using testsupport::kStepFrame;

// Checks how rigid bodies, their shapes and the scene's objects stay in step: frozen coordinates,
// shapes after a change of scale, moves made by code, fast bodies against thin walls, taps, and
// components built from templates. Most tests build a small scene through the shared physics
// fixture, advance it a counted number of steps and compare the poses of body and object. Tables
// of cases hold a scene's variations with the outcome expected of each, so a case also fails when
// something that should happen does not. The repeat tests use a stage of their own and compare
// floats by their bits, since a tolerance would hide a small drift.
class PhysicsBodyTest : public testsupport::PhysicsTest {};

// Runs a step of code just before every physics step.
class EachStep : public engine::Component {
public:
    // The callback often captures a test's locals by reference, so these must still exist at every
    // step that runs it.
    explicit EachStep(std::function<void()> f) : f_(std::move(f)) {}
    void fixedUpdate() override { f_(); }

private:
    std::function<void()> f_;
};

// ---------------------------------------------------------------------------
// Freezing

struct FreezeCase {
    const char* name;
    unsigned constraints;
    // Checked in both directions: true demands the same value after the run, and false demands
    // that it changed, which proves the forces did act.
    bool xStays, yStays, rotationStays;
};
// GoogleTest finds this function by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class Freezing : public PhysicsBodyTest, public ::testing::WithParamInterface<FreezeCase> {};

// Gravity, a steady push, a spin, blows and a box landing on it: the frozen
// coordinates do not change by a single bit; lifting the freeze lets it fall.
TEST_P(Freezing, FrozenCoordinatesStayExactlyUnderEveryForce) {
    const FreezeCase& c = GetParam();
    SceneObject* egg = object("Egg", {0, 3});
    // A start angle other than zero gives the exact comparison of the rotation a value that could
    // drift.
    egg->setRotation(10);
    auto& rb = *egg->addComponent<Rigidbody>();
    egg->addComponent<BoxCollider>(Vec2{1, 1});
    rb.setGravityScale(3);
    rb.setConstraints(c.constraints);
    // Placed 0.3 to the side of the egg's centre, so that its landing pushes the egg and also
    // tries to turn it.
    SceneObject* falling = object("Falling", {0.3f, 5});
    falling->addComponent<Rigidbody>();
    falling->addComponent<BoxCollider>(Vec2{0.5f, 0.5f});
    int n = 0;
    bool pushing = true;
    egg->addComponent<EachStep>([&] {
        if (!pushing) return;
        rb.addForce({4, 2});
        rb.addTorque(3);
        // On every tenth step an upward blow 0.4 right of the centre adds speed and spin at once,
        // on top of the steady push.
        if (++n % 10 == 0) rb.addForceAtPosition({0, 5}, rb.position() + Vec2{0.4f, 0}, engine::ForceMode::Impulse);
    });
    // Read from the body after the whole setup, so these are the values that the steps themselves
    // must preserve.
    const Vec2 p0 = rb.position();
    const float r0 = rb.rotation();

    steps(100);

    const Vec2 p = rb.position();
    // Comparing the bits is stricter than comparing floats: a coordinate going from 0 to -0 would
    // count as changed.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(p.x) == std::bit_cast<std::uint32_t>(p0.x), c.xStays) << p.x;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(p.y) == std::bit_cast<std::uint32_t>(p0.y), c.yStays) << p.y;
    EXPECT_EQ(rb.rotation() == r0, c.rotationStays) << rb.rotation();
    EXPECT_EQ(egg->position().xy(), p); // the object shows where the body is
    if (c.constraints == Rigidbody::FreezeAll) {
        EXPECT_LT(falling->position().y, 5.0f - 1.0f); // it landed on the egg and rests there
        EXPECT_GT(falling->position().y, p0.y);
    }
    // With nothing frozen there is no freeze to lift, so this case ends here.
    if (c.constraints == Rigidbody::FreezeNone) return;

    // A sticky wall puts frozen bodies to sleep; lifting the freeze wakes them.
    pushing = false;
    // The body is put to sleep by hand with its push switched off, so that only the change of
    // constraints can set it moving again.
    rb.sleep();
    steps(5);
    rb.setConstraints(Rigidbody::FreezeNone);
    // The start of the fall is read after the freeze is lifted, because the cases that leave y
    // free have already moved by different amounts.
    const float yLifted = rb.position().y;
    steps(10);
    EXPECT_LT(rb.position().y, yLifted - 0.1f);
}

// Each row pairs a set of constraints with the coordinates it must hold. FreezePosition holds x
// and y but lets the egg turn, and FreezeNone is the control in which all three must change.
INSTANTIATE_TEST_SUITE_P(Constraints, Freezing,
                         ::testing::Values(FreezeCase{"All", Rigidbody::FreezeAll, true, true, true},
                                           FreezeCase{"Position", Rigidbody::FreezePosition, true, true, false},
                                           FreezeCase{"X", Rigidbody::FreezePositionX, true, false, false},
                                           FreezeCase{"Y", Rigidbody::FreezePositionY, false, true, false},
                                           FreezeCase{"Rotation", Rigidbody::FreezeRotation, false, false, true},
                                           FreezeCase{"None", Rigidbody::FreezeNone, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Rescaling

struct ShapeCase {
    const char* name;
    std::function<void(SceneObject*)> add; // a shape reaching 0.5 local units to the right
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Rescaling : public PhysicsBodyTest, public ::testing::WithParamInterface<ShapeCase> {};

// The egg grows from scale 3 to 7 (the giant egg): its shapes grow with it,
// on the body's own object and on a part below it.
TEST_P(Rescaling, RebuildsTheShapesBeforeTheNextStep) {
    // The second round hangs the shape on a child without a body of its own, so the new scale has
    // to reach it through the parent.
    for (bool onPart : {false, true}) {
        SCOPED_TRACE(onPart ? "on a part" : "on the body's object");
        SceneObject* egg = object(onPart ? "EggWithPart" : "Egg", {0, 10});
        egg->setLocalScale({3, 3, 1});
        auto& rb = *egg->addComponent<Rigidbody>();
        // Without gravity the egg stays at y 10, the height of the ray used to measure it.
        rb.setGravityScale(0);
        SceneObject* holder = onPart ? object("Part", {0, 10}, egg) : egg;
        GetParam().add(holder);
        // Measures the right edge with a ray sent left from x 20. At scale 3 the edge is at 0.5 *
        // 3 = 1.5, so the ray travels 18.5 and 20 - 18.5 gives it back; a miss gives -1, which no
        // expected reach equals.
        const auto reach = [&] {
            auto hit = physics.raycast({20, 10}, {-1, 0}, 40);
            return hit ? 20 - hit->distance : -1.0f;
        };
        // No step has run in this round since the shape was added, so the query must already find
        // it at the right scale.
        EXPECT_NEAR(reach(), 1.5f, 1e-3f);
        egg->setLocalScale({7, 7, 1});
        steps(1);
        // The same local half unit at scale 7 reaches 3.5.
        EXPECT_NEAR(reach(), 3.5f, 1e-3f);
        EXPECT_EQ(rb.position(), Vec2(0, 10));
        // The next round measures along the same line, so this egg has to be gone before it
        // starts.
        scene().destroy(egg);
        steps(1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Rescaling,
    ::testing::Values(ShapeCase{"Box",
                                [](SceneObject* o) {
                                    o->addComponent<BoxCollider>(Vec2{1, 1});
                                }},
                      ShapeCase{"Circle", [](SceneObject* o) { o->addComponent<CircleCollider>(0.5f); }},
                      ShapeCase{"Polygon",
                                [](SceneObject* o) {
                                    // A concave outline whose tip at (0.5, 0) lies on the ray's
                                    // line; its last point forms a notch on the left side.
                                    o->addComponent<engine::PolygonCollider>(
                                        std::vector<Vec2>{{-0.5f, -0.4f}, {0.5f, 0}, {-0.5f, 0.4f}, {-0.2f, 0}});
                                }},
                      ShapeCase{
                          "Edge",
                          [](SceneObject* o) {
                              // An upright line at x 0.5, crossing the ray's line at its middle.
                              o->addComponent<engine::EdgeCollider>(std::vector<Vec2>{{0.5f, -0.5f}, {0.5f, 0.5f}});
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Moves made by code

// A scene of a resting body, moved by code one way or another before a step.
struct MoveCase {
    const char* name;
    // Builds the scene and returns the object whose body is watched.
    std::function<SceneObject*(testsupport::PhysicsTest&, SceneObject* ground)> build;
    // Receives both objects, and each case leaves out the one it does not touch.
    std::function<void(SceneObject* watched, SceneObject* ground)> move;
    Vec2 expectedAfterOneStep; // the watched body's place after the next step, gravity aside
    bool falls;                // it falls afterwards (it was woken)
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class CodeMoves : public PhysicsBodyTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CodeMoves, MoveTheBodiesBeforeTheNextStepAndWakeThem) {
    const MoveCase& c = GetParam();
    // The ground's top is at y 0.5, so a ball of radius 0.25 placed at y 0.75 starts in contact
    // and settles there.
    SceneObject* ground = wall("Ground", {0, 0}, {4, 1});
    SceneObject* watched = c.build(*this, ground);
    steps(150); // long enough to fall asleep
    Rigidbody& rb = body(watched);
    // The test is about waking, so it has no meaning unless the body really sleeps first.
    ASSERT_FALSE(rb.isAwake());

    c.move(watched, ground);
    steps(1);
    // One step of falling from rest moves it by g dt^2 at most.
    EXPECT_NEAR(rb.position().x, c.expectedAfterOneStep.x, 1e-4f);
    // The bound on y is wider than the one on x because a woken body has already begun to fall in
    // this step.
    EXPECT_NEAR(rb.position().y, c.expectedAfterOneStep.y, 0.01f);
    // Taken after the move has arrived in the body, so the check below measures falling only and
    // not the move itself.
    const float y = rb.position().y;
    steps(20);
    EXPECT_EQ(rb.position().y < y - 0.1f, c.falls) << rb.position().y;
}

// The cases differ in what moves: the body's object, a parent without a body, the ground under it,
// or the body along the ground. Only the last leaves the ball supported, so only there is no fall
// expected.
INSTANTIATE_TEST_SUITE_P(Ways, CodeMoves,
                         ::testing::Values(MoveCase{"ItsOwnObject",
                                                    [](testsupport::PhysicsTest& t, SceneObject*) {
                                                        return t.ball("Egg", {0, 0.75f});
                                                    },
                                                    [](SceneObject* w, SceneObject*) {
                                                        w->setPosition({1, 5, 0});
                                                    },
                                                    {1, 5},
                                                    true},
                                           MoveCase{"ItsParent",
                                                    [](testsupport::PhysicsTest& t, SceneObject*) {
                                                        SceneObject* root = t.object("Root", {0, 0});
                                                        return t.ball("Part", {0, 0.75f}, 0.25f, root);
                                                    },
                                                    [](SceneObject* w, SceneObject*) {
                                                        // The part keeps its offset of 0.75 above the root,
                                                        // so moving the root to (-1, 4) puts the body at
                                                        // (-1, 4.75).
                                                        w->parent()->setPosition({-1, 4, 0});
                                                    },
                                                    {-1, 4.75f},
                                                    true},
                                           MoveCase{"TheGroundFromUnderIt",
                                                    [](testsupport::PhysicsTest& t, SceneObject*) {
                                                        return t.ball("Egg", {0, 0.75f});
                                                    },
                                                    [](SceneObject*, SceneObject* g) {
                                                        // The ball itself is not touched here; it has to
                                                        // wake because what it rested on has gone.
                                                        g->setPosition({10, 0, 0});
                                                    },
                                                    {0, 0.75f},
                                                    true},
                                           MoveCase{"ANudgeAlongTheGround",
                                                    [](testsupport::PhysicsTest& t, SceneObject*) {
                                                        return t.ball("Egg", {0, 0.75f});
                                                    },
                                                    [](SceneObject* w, SceneObject*) {
                                                        // The ground reaches from x -2 to 2, so at 0.5 the
                                                        // ball still has support and stays at its height.
                                                        w->setPosition({0.5f, 0.75f, 0});
                                                    },
                                                    {0.5f, 0.75f},
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The egg, three parts with bodies below a root without one, grows and is
// placed at the hand by code: every part's body follows before the next step.
TEST_F(PhysicsBodyTest, PartsFollowTheirRootsPlacementAndScale) {
    SceneObject* root = object("Egg", {0, 0});
    root->setLocalScale({3, 3, 1});
    std::vector<SceneObject*> parts;
    for (int i = 0; i < 3; ++i) {
        SceneObject* p = scene().createObject("Part" + std::to_string(i), root);
        // The parts sit at local x -0.2, 0 and 0.2, so a wrong scale would show in the outer two
        // even if the middle one looked right in x.
        p->setLocalPosition({0.2f * static_cast<float>(i - 1), 0.1f, 0});
        p->addComponent<Rigidbody>()->setGravityScale(0);
        p->addComponent<CircleCollider>(0.05f);
        parts.push_back(p);
    }
    // Lets the bodies take up the first placement, so the change below is a move of bodies already
    // in the simulation.
    steps(1);
    root->setLocalScale({7, 7, 1});
    root->setPosition({2, 6, 0});
    // Carries the new placement into the bodies without running a step, so no motion mixes with
    // the numbers checked.
    physics.syncTransforms();
    for (int i = 0; i < 3; ++i) {
        // Position plus scaled offset: x comes to 0.6, 2 and 3.4, and y to 6 + 7 * 0.1 = 6.7.
        const Vec2 expected{2 + 7 * 0.2f * static_cast<float>(i - 1), 6 + 0.7f};
        EXPECT_NEAR(body(parts[static_cast<std::size_t>(i)]).position().x, expected.x, 1e-5f);
        EXPECT_NEAR(body(parts[static_cast<std::size_t>(i)]).position().y, expected.y, 1e-5f);
    }
}

// A zone moved by code over a sleeping egg: the egg enters it in the next step.
TEST_F(PhysicsBodyTest, AZoneMovedOverASleepingBodyIsEntered) {
    wall("Ground", {0, 0}, {4, 1});
    SceneObject* zone = wall("Zone", {0, 5}, {1, 1}, true);
    SceneObject* egg = ball("Egg", {0, 0.75f});
    std::vector<std::string> heard;
    egg->addComponent<testsupport::ContactRecorder>(&heard);
    steps(150);
    ASSERT_FALSE(body(egg).isAwake());
    // Drops what was recorded while the egg settled on the ground, so that only the zone's arrival
    // is left to hear.
    heard.clear();
    // The zone now covers y 0.4 to 1.4, with the egg's centre at about 0.75 inside it.
    zone->setPosition({0, 0.9f, 0});
    steps(1);
    // The whole list is compared, so a second report of the contact with the ground would fail as
    // well.
    EXPECT_EQ(heard, std::vector<std::string>{"Egg:trigger-enter:Zone"});
}

// ---------------------------------------------------------------------------
// Fast small bodies

struct TunnelCase {
    const char* name;
    // The type decides what is needed to stop the egg: a static or kinematic wall does so without
    // bullet mode, a dynamic one only with it.
    engine::BodyType wallType;
    bool bullet;
    // Whether the egg is expected to end up beyond the wall.
    bool passes;
    bool continuous = true;
    bool companion = false; // another body that asks for the sweep moves meanwhile
};
void PrintTo(const TunnelCase& c, std::ostream* os) { *os << c.name; }

class FastBodies : public PhysicsBodyTest, public ::testing::WithParamInterface<TunnelCase> {};

// A small egg at 150 m/s moves 3 m a step toward a wall 0.1 m thick.
TEST_P(FastBodies, BulletsDoNotTunnelThroughThinWalls) {
    const TunnelCase& c = GetParam();
    SceneObject* wallObject = object("Wall", {5, 0});
    auto& w = *wallObject->addComponent<Rigidbody>(c.wallType);
    w.setGravityScale(0);
    // A heavy wall without gravity stays close to its place when the light egg hits it, in the
    // cases where it can move at all.
    w.setMass(50);
    wallObject->addComponent<BoxCollider>(Vec2{0.1f, 4});
    // The wall spans x 4.95 to 5.05 and the egg is 0.1 across, so a long step can carry it from
    // one side to the other without the two ever overlapping at the end of a step.
    SceneObject* egg = ball("Egg", {0, 0}, 0.05f);
    Rigidbody& rb = body(egg);
    rb.setGravityScale(0);
    rb.setBullet(c.bullet);
    rb.setContinuous(c.continuous);
    rb.setVelocity({150, 0});
    // The companion starts far above the egg's path and never meets it. Its weak gravity keeps it
    // moving, and so awake, through the steps that matter.
    if (c.companion) body(ball("Companion", {0, 10})).setGravityScale(0.1f);
    steps(10);
    // Compared with the wall's present position, not with 5, because a dynamic wall may have been
    // pushed.
    EXPECT_EQ(rb.position().x > wallObject->position().x, c.passes) << rb.position().x;
}

INSTANTIATE_TEST_SUITE_P(
    Walls, FastBodies,
    ::testing::Values(TunnelCase{"StaticWall", engine::BodyType::Static, false, false},
                      TunnelCase{"KinematicWall", engine::BodyType::Kinematic, false, false},
                      TunnelCase{"MovingWallBullet", engine::BodyType::Dynamic, true, false},
                      // Shows the scene is fast enough to tunnel without bullet mode.
                      TunnelCase{"MovingWallNoBullet", engine::BodyType::Dynamic, false, true},
                      // A body that needs no sweep is not swept while it moves alone...
                      TunnelCase{"StaticWallNotContinuous", engine::BodyType::Static, false, true, false},
                      // ...but is while a moving kinematic body or another body asks for it.
                      TunnelCase{"KinematicWallNotContinuous", engine::BodyType::Kinematic, false, false, false},
                      TunnelCase{"StaticWallNotContinuousWithCompanion", engine::BodyType::Static, false, false, false,
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// The simulation's own profile timer reads no clock: a bullet stopped by a
// wall (time-of-impact searches, the solver, the whole step) leaves the world's
// profile at zero over many steps, as it would not with the clock read.
TEST_F(PhysicsBodyTest, TheSimulationReadsNoClockWhileItSteps) {
    SceneObject* wallObject = object("Wall", {5, 0});
    wallObject->addComponent<BoxCollider>(Vec2{0.1f, 4});
    Rigidbody& rb = body(ball("Egg", {0, 0}, 0.05f));
    rb.setGravityScale(0);
    rb.setBullet(true);
    rb.setVelocity({150, 0});
    // Durations are not negative, so the sum can be zero only if each part was zero in every step.
    float timed = 0;
    // A single short step could read as zero even on a running timer; two hundred of them make
    // that unlikely.
    for (int i = 0; i < 200; ++i) {
        steps(1);
        const b2Profile& p = physics.nativeWorld().GetProfile();
        timed +=
            p.step + p.collide + p.solve + p.solveInit + p.solveVelocity + p.solvePosition + p.broadphase + p.solveTOI;
    }
    EXPECT_LT(rb.position().x, 5.0f); // the search for the impact ran
    EXPECT_EQ(timed, 0.0f);
}

// ---------------------------------------------------------------------------
// Repeatable runs and the bare simulation

// A small stage: ground, slopes, a motorised flipper flipping every few steps,
// a three-part egg on hinges that respawns from a zone, code moves and events.
struct StageRun {
    // The engine is declared before the physics world because the world is built from it, and
    // members are destroyed in reverse order.
    Engine engine;
    PhysicsWorld physics{engine};
    // Pointers to the bodies that the scene's objects hold, gathered once at the end of the
    // constructor. Their order fixes the order of the numbers in poses().
    std::vector<Rigidbody*> bodies;
    // Filled by the recorder on the egg's middle part, and left empty when the stage is built
    // without the respawn.
    std::vector<std::string> heard;

    // Passing false leaves out the recorder and with it the respawn, so no code places the egg
    // again during the run.
    explicit StageRun(bool respawn = true) {
        engine::Scene& s = engine.scene();
        auto place = [&](const std::string& name, Vec2 p, float rotation = 0, SceneObject* parent = nullptr) {
            SceneObject* o = s.createObject(name, parent);
            o->setPosition({p.x, p.y, 0});
            o->setRotation(rotation);
            return o;
        };
        place("Ground", {0, -6})->addComponent<BoxCollider>(Vec2{12, 1});
        place("SlopeL", {-3, 0}, -25)->addComponent<BoxCollider>(Vec2{4, 0.2f});
        place("SlopeR", {3, -2.5f}, 25)->addComponent<BoxCollider>(Vec2{4, 0.2f});
        place("Peg", {0.5f, -1})->addComponent<CircleCollider>(0.3f);
        SceneObject* zone = place("Respawn", {0, -5}, 0);
        zone->setTag("Respawn");
        // The zone covers y -5.25 to -4.75, above the ground's top at -5.5, so a falling part
        // enters it before it lands.
        zone->addComponent<BoxCollider>(Vec2{12, 0.5f})->setTrigger(true);

        SceneObject* flipper = place("Flipper", {-1, -4});
        auto& frb = *flipper->addComponent<Rigidbody>();
        frb.setMass(2);
        flipper->addComponent<BoxCollider>(Vec2{2, 0.2f});
        auto& hinge = *flipper->addComponent<HingeJoint>();
        // The box is 2 wide, so this anchor is its left end and the flipper swings about that end.
        hinge.setAnchor({-1, 0});
        hinge.setUseLimits(true);
        hinge.setLimits(-20, 30);
        hinge.setUseMotor(true);
        hinge.setMotor({-200, 500});
        int n = 0;
        // The counter is captured by value and lives inside the callback, because the local one is
        // gone once the constructor returns. The hinge is captured by reference and belongs to the
        // same object as this component.
        flipper->addComponent<EachStep>([&hinge, n]() mutable {
            // Turns the motor round on steps 40, 80, 120 and so on, from -200 to 200 and back.
            if (++n % 40 == 0) hinge.setMotorSpeed(-hinge.motor().motorSpeed);
        });

        SceneObject* egg = place("Egg", {-3, 3});
        SceneObject* prev = nullptr;
        for (int i = 0; i < 3; ++i) {
            // The parts start at x -3.2, -3 and -2.8, on either side of the egg's own position.
            SceneObject* part = place("Part" + std::to_string(i), {-3.2f + 0.2f * static_cast<float>(i), 3}, 0, egg);
            auto& rb = *part->addComponent<Rigidbody>();
            rb.setBullet(true);
            rb.setGravityScale(1.8f);
            part->addComponent<CircleCollider>(0.12f);
            // The first part has nothing before it to hang on, so three parts are joined by two
            // hinges.
            if (prev) {
                auto& j = *part->addComponent<HingeJoint>();
                j.setConnectedBody(prev->getComponentRef<Rigidbody>());
                // Neighbours are 0.2 apart, so an anchor 0.1 to the left lies midway between the
                // two.
                j.setAnchor({-0.1f, 0});
            }
            prev = part;
        }
        if (respawn) {
            // Only the middle part listens, so the outer two can enter the zone without sending
            // the egg back.
            auto* rec = egg->child(1)->addComponent<testsupport::ContactRecorder>(&heard);
            rec->onEvent = [egg](const std::string& kind, const engine::ContactEvent& e) {
                if (kind != "trigger-enter" || !e.compareTag("Respawn")) return;
                // The egg is switched off while its parts are put back in their row and switched
                // on again only when the whole chain is in place.
                egg->setActive(false);
                for (std::size_t i = 0; i < egg->childCount(); ++i) {
                    // Gives -0.2, 0 and 0.2, the same row the constructor laid out, now with the
                    // turns gathered on the way removed.
                    egg->child(i)->setLocalPosition({0.2f * static_cast<float>(i) - 0.2f, 0, 0});
                    egg->child(i)->setLocalRotation(0);
                }
                egg->setPosition({-3, 3, 0});
                egg->setActive(true);
            };
        }
        // Runs after everything has been built, so the flipper and all three parts of the egg are
        // found.
        for (Component* c : s.components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(c)) bodies.push_back(rb);
        }
    }
    void step() { engine.runFrame(kStepFrame); }
    // Three numbers for each body, kept as bit patterns so that two runs can be compared for exact
    // equality.
    std::vector<std::uint32_t> poses() const {
        std::vector<std::uint32_t> out;
        for (const Rigidbody* rb : bodies) {
            out.push_back(std::bit_cast<std::uint32_t>(rb->position().x));
            out.push_back(std::bit_cast<std::uint32_t>(rb->position().y));
            out.push_back(std::bit_cast<std::uint32_t>(rb->rotation()));
        }
        return out;
    }
    using Component = engine::Component;
};

TEST(PhysicsRepeatTest, TheSameInputsGiveBitIdenticalPositions) {
    // Held by pointer so that the whole first stage can be destroyed before the second is built.
    auto first = std::make_unique<StageRun>();
    std::vector<std::vector<std::uint32_t>> trace;
    for (int i = 0; i < 400; ++i) {
        first->step();
        trace.push_back(first->poses());
    }
    // Copied out because the journal goes away with the stage.
    const std::vector<std::string> heardFirst = first->heard;
    first.reset();
    // Makes sure that the trace includes at least one respawn; otherwise the comparison would say
    // nothing about moves made by code.
    ASSERT_GE(std::count(heardFirst.begin(), heardFirst.end(), "Part1:trigger-enter:Respawn"), 1);

    StageRun second;
    for (int i = 0; i < 400; ++i) {
        second.step();
        // Stops at the first step that differs, since every later step would differ because of it.
        ASSERT_EQ(second.poses(), trace[static_cast<std::size_t>(i)]) << "step " << i + 1;
    }
    // The events must match in number and in order, not only the positions.
    EXPECT_EQ(second.heard, heardFirst);
}

// Transform sync and events change nothing of the motion: the bodies move bit
// for bit as the same bodies in the bare simulation.
TEST(PhysicsRepeatTest, TheLayerMovesBodiesExactlyAsTheBareSimulation) {
    // Built without the respawn, because nothing in the loop below would repeat such a move in the
    // bare simulation.
    StageRun run(false);
    engine::PhysicsReplica bare(run.physics);
    const HingeJoint* hinge = run.engine.scene().findObject("Flipper")->getComponent<HingeJoint>();
    // Starts at the speed the stage gives its motor, so that the first turn makes it 200 on both
    // sides.
    float speed = -200;
    for (int i = 1; i <= 300; ++i) {
        // Repeats for the bare simulation what the flipper's own component does in the stage: both
        // turn the motor before step 40 is simulated, then every 40 steps. The two intervals have
        // to be changed together.
        if (i % 40 == 0) bare.setMotorSpeed(*hinge, speed = -speed);
        bare.step(engine::Time::fixedDeltaTime());
        run.step();
        for (const Rigidbody* rb : run.bodies) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(rb->position().x),
                      std::bit_cast<std::uint32_t>(bare.position(*rb).x))
                << rb->object().name() << " step " << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(rb->position().y),
                      std::bit_cast<std::uint32_t>(bare.position(*rb).y))
                << rb->object().name() << " step " << i;
            ASSERT_EQ(rb->rotation(), bare.rotation(*rb)) << rb->object().name() << " step " << i;
            // And the objects show the bodies' poses.
            ASSERT_NEAR(rb->object().position().x, rb->position().x, 1e-5f);
            // The objects are held to a small tolerance instead of exact bits, as the pose of a
            // part below a parent can round on its way through the parent's.
            ASSERT_NEAR(rb->object().rotation(), rb->rotation(), 1e-3f);
        }
    }
}

// ---------------------------------------------------------------------------
// Taps

class Tappable : public engine::Component {
public:
    // The journal is not owned and has to outlive the component.
    explicit Tappable(std::vector<std::string>* journal) : journal_(journal) {}
    void onTap() override {
        // The name is written before the callback runs, so a handler that hides objects cannot
        // lose its own entry.
        journal_->push_back(object().name());
        if (onTapped) onTapped();
    }
    // May be left empty, in which case a tap is only recorded.
    std::function<void()> onTapped;

private:
    std::vector<std::string>* journal_;
};

class PhysicsTapTest : public testsupport::PhysicsTest {
protected:
    void SetUp() override {
        SceneObject* cam = object("Camera", {0, 0});
        camera = cam->addComponent<engine::Camera>();
        camera->orthographicSize = 5;
        input().setScreenSize(540, 960);
    }
    engine::Input& input() { return engine.system<engine::Input>(); }
    // Makes a trigger unless told otherwise; the tests also use a solid one, since both kinds must
    // take a tap.
    SceneObject* button(const std::string& name, Vec2 at, bool trigger = true) {
        SceneObject* o = wall(name, at, {1, 1}, trigger);
        o->addComponent<Tappable>(&journal);
        return o;
    }
    // Takes a point in world units and turns it into screen coordinates through the camera. The
    // step that follows lets the press be handled, so the journal can be read right after the
    // call; release() has to come before the next press.
    void pressAt(Vec2 world) {
        const engine::Vec3 s = camera->worldToScreen({world.x, world.y, 0});
        input().pushPointerDown(s.x, s.y);
        steps(1);
    }
    void release() {
        input().pushPointerUp();
        steps(1);
    }
    engine::Camera* camera = nullptr;
};

TEST_F(PhysicsTapTest, APressOverAShapeReachesItsObjectsComponents) {
    SceneObject* play = button("Play", {1, 2});
    button("Quit", {1, -2}, false);
    SceneObject* moving = object("Egg", {-2, 0});
    moving->addComponent<Rigidbody>()->setGravityScale(0);
    SceneObject* shell = object("Shell", {-2, 0}, moving); // the shape sits on a part
    shell->addComponent<CircleCollider>(0.5f);
    shell->addComponent<Tappable>(&journal);
    moving->addComponent<Tappable>(&journal); // the body's object is not the shape's

    // The button covers x 0.5 to 1.5 and y 1.5 to 2.5, so this point is off its centre but inside.
    pressAt({1.2f, 2.3f});
    EXPECT_EQ(journal, std::vector<std::string>{"Play"});
    steps(3); // held: no new press
    release();
    pressAt({1.2f, -2.3f});
    release();
    // About 0.32 from the circle's centre, within its radius of 0.5.
    pressAt({-2.3f, 0.1f});
    release();
    pressAt({3, 3}); // nothing there
    release();
    // Egg must not appear, although it owns the body and has a component that would have recorded
    // a tap.
    EXPECT_EQ(journal, (std::vector<std::string>{"Play", "Quit", "Shell"}));

    // Switched off or hidden: no tap.
    journal.clear();
    // First only the component is switched off, then the whole object with the component on again,
    // so each way is tested by itself.
    play->getComponent<Tappable>()->setEnabled(false);
    pressAt({1, 2});
    release();
    play->getComponent<Tappable>()->setEnabled(true);
    play->setActive(false);
    pressAt({1, 2});
    release();
    EXPECT_TRUE(journal.empty());

    // A body moved by code is tapped where it now is.
    moving->setPosition({2, -4, 0});
    // No step runs between the move and the press, so the new place has to be known within the
    // step that handles the press.
    pressAt({2, -4});
    EXPECT_EQ(journal, std::vector<std::string>{"Shell"});
}

TEST_F(PhysicsTapTest, OverlappingShapesAreAllTappedAndAHandlerMayHideTheNext) {
    // The two boxes cover x -0.5 to 0.5 and -0.3 to 0.7, so a press at 0.1 lies in both.
    SceneObject* under = button("Under", {0, 0});
    SceneObject* over = button("Over", {0.2f, 0});
    over->getComponent<Tappable>()->onTapped = [] {};
    pressAt({0.1f, 0});
    release();
    // Both hear the one press, and the button created first hears it first.
    EXPECT_EQ(journal, (std::vector<std::string>{"Under", "Over"}));
    journal.clear();
    // Under is tapped first and hides Over while the same press is still being handed out, so Over
    // must be skipped although it was under the pointer when the press began.
    under->getComponent<Tappable>()->onTapped = [over] { over->setActive(false); };
    pressAt({0.1f, 0});
    EXPECT_EQ(journal, std::vector<std::string>{"Under"});
}

// ---------------------------------------------------------------------------
// Templates

TEST_F(PhysicsBodyTest, PhysicsComponentsComeFromTemplatesAndCopiesJoinTheWorld) {
    // The template is built in a scene of its own, and the copy made from it is what the checks on
    // the physics world look at.
    engine::Scene dormant(engine, true);
    // No resource store is passed, as nothing in this template refers to a resource.
    engine::TemplateLoader loader(dormant, nullptr);
    SceneObject& root = loader.build(engine::TemplateLoader::parse(R"({
      "name": "Flipper", "position": [0, 2],
      "components": [
        {"type": "Rigidbody", "bodyType": "Dynamic", "gravityScale": 0, "mass": 3,
         "linearDamping": 0.5, "angularDamping": 0.1, "bullet": true},
        {"type": "PolygonCollider", "points": [[-1, -0.2], [1, -0.2], [1, 0.2], [0, 0], [-1, 0.2]],
         "friction": 0.8, "restitution": 0.2, "density": 2},
        {"type": "HingeJoint", "connectedBody": {"ref": "Base", "component": "Rigidbody"}, "anchor": [-1, 0],
         "useLimits": true, "lowerAngle": 30, "upperAngle": -20,
         "useMotor": true, "motorSpeed": 90, "maxMotorTorque": 400}
      ],
      "children": [
        {"name": "Stone", "position": [5, 0],
         "components": [{"type": "Rigidbody", "constraints": "FreezeAll", "useAutoMass": true},
                        {"type": "CircleCollider", "radius": 0.5}]},
        {"name": "Base", "position": [-1, 0],
         "components": [{"type": "Rigidbody", "bodyType": "Kinematic"},
                        {"type": "BoxCollider", "size": [0.5, 0.5], "offset": [0, -0.5], "isTrigger": true},
                        {"type": "CircleCollider", "radius": 0.1},
                        {"type": "EdgeCollider", "points": [[0, -1], [1, -1], [2, -0.5]]}]}
      ]})"),
                                     "Flipper");
    SceneObject* copy = engine::Template::copy(root);
    SceneObject* base = copy->find("Base");
    ASSERT_NE(base, nullptr);

    auto& rb = *copy->getComponent<Rigidbody>();
    EXPECT_TRUE(rb.simulated());
    EXPECT_EQ(rb.bodyType(), engine::BodyType::Dynamic);
    EXPECT_EQ(copy->find("Stone")->getComponent<Rigidbody>()->constraints(), Rigidbody::FreezeAll);
    EXPECT_TRUE(copy->find("Stone")->getComponent<Rigidbody>()->useAutoMass());
    EXPECT_TRUE(rb.isBullet());
    // The mass written in the template holds, although the polygon also has a density; only Stone
    // asks for its mass to be worked out.
    EXPECT_FLOAT_EQ(rb.mass(), 3);
    EXPECT_EQ(base->getComponent<Rigidbody>()->bodyType(), engine::BodyType::Kinematic);

    // The concave outline from the file is split and simulated.
    auto& poly = *copy->getComponent<engine::PolygonCollider>();
    // Box2D's polygons are convex, so an outline with a notch needs more than one piece.
    EXPECT_GT(poly.pieces().size(), 1u);
    // In the flipper's own units this is (0.5, -0.1). The outline's upper edge is at y 0.1 there,
    // so the point is inside.
    EXPECT_TRUE(physics.overlapPoint({0.5f, 1.9f}) == &poly);
    EXPECT_EQ(physics.overlapPoint({0, 2.15f}), nullptr); // the notch
    EXPECT_FLOAT_EQ(poly.friction(), 0.8f);

    auto& trigger = *base->getComponent<BoxCollider>();
    EXPECT_TRUE(trigger.isTrigger());
    // The base is at (-1, 2) in the world and its box is centred 0.5 lower, covering y 1.25 to
    // 1.75. The small circle ends at y 1.9, so only the box is hit.
    EXPECT_EQ(physics.overlapPoint({-1, 1.4f}), &trigger); // offset below the base
    EXPECT_TRUE(base->getComponent<engine::EdgeCollider>()->simulated());

    auto& hinge = *copy->getComponent<HingeJoint>();
    EXPECT_EQ(hinge.connectedBody().get(), base->getComponent<Rigidbody>()); // the copy's base, not the template's
    // At 90 degrees a second the way from 0 to 30 takes a third of a second, so these steps leave
    // the hinge resting against its upper limit.
    steps(50);
    EXPECT_TRUE(hinge.simulated());
    // Limits given the wrong way round hold in order; the motor drives to the top.
    EXPECT_NEAR(hinge.jointAngle(), 30, 1.0f);
}

TEST(PhysicsRegistryTest, EveryPhysicsComponentIsKnownByItsName) {
    // These are the strings a template gives as a component's type, so renaming one would break
    // the templates that use it.
    for (const char* name :
         {"Rigidbody", "BoxCollider", "CircleCollider", "EdgeCollider", "PolygonCollider", "HingeJoint"}) {
        EXPECT_NE(engine::ComponentRegistry::find(name), nullptr) << name;
    }
}

} // namespace
