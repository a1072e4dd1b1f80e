// Hinge joints: pins, limits, motors with their torque, the motorised flipper,
// and joints made again when their bodies come back.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/physics/HingeJoint.h"

namespace {

using engine::BoxCollider;
using engine::HingeJoint;
using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec2;

class HingeJointTest : public testsupport::PhysicsTest {
protected:
    // A bar 2 long and 0.2 high around `at`, pinned to the world at its left end.
    SceneObject* bar(const std::string& name, Vec2 at, HingeJoint** joint, float mass = 1) {
        SceneObject* o = object(name, at);
        auto* rb = o->addComponent<Rigidbody>();
        rb->setMass(mass);
        o->addComponent<BoxCollider>(Vec2{2, 0.2f});
        *joint = o->addComponent<HingeJoint>();
        (*joint)->setAnchor({-1, 0});
        return o;
    }
};

// The simulation lets a limit give by up to its angular slop (2 degrees).
constexpr float kLimitSlop = 2.5f;

// The bar hangs from its pin under gravity and swings down until a limit holds it.
struct LimitCase {
    const char* name;
    float lower, upper;
    float restsAt; // joint angle, degrees
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class HingeLimits : public HingeJointTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(HingeLimits, HoldTheBarAtTheLimit) {
    const LimitCase& c = GetParam();
    HingeJoint* j = nullptr;
    SceneObject* o = bar("Bar", {0, 0}, &j);
    j->setUseLimits(true);
    j->setLimits(c.lower, c.upper);
    steps(150);
    EXPECT_NEAR(j->jointAngle(), c.restsAt, kLimitSlop);
    EXPECT_NEAR(o->rotation(), j->jointAngle(), 1e-3f);
    // The pin stays where it was.
    const Vec2 pin = o->transformPoint({-1, 0});
    EXPECT_NEAR(pin.x, -1, 0.01f);
    EXPECT_NEAR(pin.y, 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, HingeLimits,
                         ::testing::Values(LimitCase{"BelowHolds", -30, 30, -30}, LimitCase{"AboveOnly", 10, 45, 10},
                                           LimitCase{"GivenTheWrongWayRound", 30, -30, -30}),
                         [](const auto& info) { return std::string(info.param.name); });

// A motor turns the bar at its speed (degrees per second, counterclockwise
// positive), as long as its torque is enough for the load.
struct MotorCase {
    const char* name;
    float speed, maxTorque, gravityScale;
    float angleAfterHalfASecond;
    float tolerance;
};
void PrintTo(const MotorCase& c, std::ostream* os) { *os << c.name; }

class HingeMotors : public HingeJointTest, public ::testing::WithParamInterface<MotorCase> {};

TEST_P(HingeMotors, TurnAtTheirSpeedWithinTheirTorque) {
    const MotorCase& c = GetParam();
    HingeJoint* j = nullptr;
    SceneObject* o = bar("Bar", {0, 0}, &j);
    o->getComponent<Rigidbody>()->setGravityScale(c.gravityScale);
    j->setUseMotor(true);
    j->setMotor({c.speed, c.maxTorque});
    steps(25);
    EXPECT_NEAR(j->jointAngle(), c.angleAfterHalfASecond, c.tolerance);
    if (c.maxTorque > 1000) {
        EXPECT_NEAR(j->jointSpeed(), c.speed, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Motors, HingeMotors,
                         ::testing::Values(MotorCase{"Counterclockwise", 90, 10000, 0, 45, 1},
                                           MotorCase{"Clockwise", -200, 10000, 0, -100, 1},
                                           // A strong motor lifts the bar against gravity ...
                                           MotorCase{"StrongEnoughToLift", 60, 10000, 1, 30, 1.5f},
                                           // ... a weak one cannot hold it: it swings down.
                                           MotorCase{"TooWeakToLift", 60, 1, 1, -60, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The motorised flipper: held down at its lower limit, a press reverses the
// motor and it swings up to its upper limit, throwing the egg lying on it.
TEST_F(HingeJointTest, AMotorisedFlipperSwingsAndThrowsTheEgg) {
    HingeJoint* j = nullptr;
    SceneObject* flipper = bar("Flipper", {0, 0}, &j, 3);
    j->setUseLimits(true);
    j->setLimits(-20, 30);
    j->setUseMotor(true);
    j->setMotor({-200, 2000});
    wall("Stop", {1.15f, -0.6f}, {0.1f, 0.8f}); // keeps the egg at the flipper's tip
    SceneObject* egg = ball("Egg", {0.4f, 1.0f}, 0.2f);
    steps(60);
    ASSERT_NEAR(j->jointAngle(), -20, kLimitSlop);
    const float restingY = egg->position().y;
    EXPECT_LT(body(egg).velocity().y, 0.1f);

    j->setMotorSpeed(200); // the flip
    float highest = restingY, fastestUp = 0;
    for (int i = 0; i < 40; ++i) {
        steps(1);
        highest = std::max(highest, egg->position().y);
        fastestUp = std::max(fastestUp, body(egg).velocity().y);
    }
    EXPECT_NEAR(j->jointAngle(), 30, kLimitSlop);
    EXPECT_GT(fastestUp, 2.0f);
    EXPECT_GT(highest, restingY + 0.5f);
    EXPECT_NEAR(flipper->rotation(), j->jointAngle(), 1.0f);

    // Back down with the motor forward again.
    j->setMotorSpeed(-200);
    steps(30);
    EXPECT_NEAR(j->jointAngle(), -20, kLimitSlop);
}

// Two parts of the egg on a hinge: the anchor is one world point of both, and
// the joint comes back when the egg is shown again after being hidden.
TEST_F(HingeJointTest, PartsStayPinnedAndThePinReturnsWithTheEgg) {
    SceneObject* egg = object("Egg", {0, 5});
    SceneObject* top = ball("Top", {0, 5.3f}, 0.2f, egg);
    SceneObject* bottom = ball("Bottom", {0, 4.9f}, 0.2f, egg);
    auto* j = bottom->addComponent<HingeJoint>();
    j->setConnectedBody(top->getComponentRef<Rigidbody>());
    j->setAnchor({0, 0.2f});
    body(top).setVelocity({3, 0});
    const auto apart = [&] {
        return Vec2::distance(top->transformPoint({0, -0.2f}), bottom->transformPoint({0, 0.2f}));
    };
    steps(30);
    EXPECT_TRUE(j->simulated());
    EXPECT_LT(apart(), 0.01f);

    egg->setActive(false);
    EXPECT_FALSE(j->simulated());
    // Put back as built, as the egg does when it is shown again.
    top->setLocalPosition({0, 0.3f, 0});
    bottom->setLocalPosition({0, -0.1f, 0});
    top->setLocalRotation(0);
    bottom->setLocalRotation(0);
    egg->setPosition({2, 5, 0});
    egg->setActive(true);
    body(top).setVelocity({-3, 0});
    steps(30);
    EXPECT_TRUE(j->simulated());
    EXPECT_LT(apart(), 0.01f);
    EXPECT_LT(top->position().x, 2.0f); // it moved, and pulled the other part along
    EXPECT_LT(bottom->position().x, 2.0f);
}

// A hub without colliders, pinned to the world at its centre, carries a ball
// held rigidly (limits 0..0) one unit to its right. The ball's weight turns the
// hub only when the hub has an inertia to turn with: the shapes give it none.
struct HubCase {
    const char* name;
    float inertia;   // kg m^2 given to the shapeless hub
    bool swingsDown; // the ball swings down below the pin
};
void PrintTo(const HubCase& c, std::ostream* os) { *os << c.name; }

class ShapelessHub : public HingeJointTest, public ::testing::WithParamInterface<HubCase> {};

TEST_P(ShapelessHub, TurnsWithTheBodiesJoinedToItOnlyWithAnInertia) {
    const HubCase& c = GetParam();
    SceneObject* hub = object("Hub", {0, 0});
    auto* hubBody = hub->addComponent<Rigidbody>();
    hubBody->setMass(0.5f);
    hubBody->setInertia(c.inertia);
    hub->addComponent<HingeJoint>(); // pinned to the world where it stands
    SceneObject* arm = ball("Arm", {1, 0}, 0.2f, hub);
    auto* weld = arm->addComponent<HingeJoint>();
    weld->setConnectedBody(hub->getComponentRef<Rigidbody>());
    weld->setUseLimits(true);
    weld->setLimits(0, 0);
    // It swings as a pendulum: the lowest point it reaches tells.
    float lowest = 0;
    for (int i = 0; i < 120; ++i) {
        steps(1);
        lowest = std::min(lowest, arm->position().y);
    }
    if (c.swingsDown) {
        EXPECT_LT(lowest, -0.9f);
        EXPECT_NEAR(hub->rotation(), arm->rotation(), kLimitSlop) << "the hub turns with the ball held to it";
    } else {
        EXPECT_GT(lowest, -0.05f);
        EXPECT_NEAR(hub->rotation(), 0, 1e-3f);
    }
    EXPECT_NEAR(Vec2::distance(arm->position().xy(), hub->position().xy()), 1.0f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Inertia, ShapelessHub,
                         ::testing::Values(HubCase{"NoneHoldsItsAngle", 0, false}, HubCase{"GivenTurns", 0.02f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
