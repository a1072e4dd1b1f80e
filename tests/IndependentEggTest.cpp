// A bonus egg's body slides without turning; its shell turns as a ball of the
// egg's size would roll along its sideways travel, so the egg still looks as
// if it tumbles. Played with the shipped bonus egg.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "playfield/IndependentEgg.h"

namespace {

using engine::Rigidbody;
using engine::SceneObject;

class IndependentEggRollTest : public testsupport::PhysicsTest {
protected:
    // A bonus egg from its template, shown at `scale` and thrown sideways.
    SceneObject* egg(float scale, float speedX) {
        engine::Template* stored = store.findTemplate("Prefabs/Players/RawEgg");
        if (!stored) return nullptr;
        SceneObject* e = engine::Template::copy(stored->root());
        e->setPosition({0, 0, 0});
        e->setLocalScale({scale, scale, scale});
        e->setActive(true);
        body(e).setVelocity({speedX, 0});
        return e;
    }
    static SceneObject* shell(SceneObject* e) { return e->find("Shell"); }

    engine::ResourceStore store{engine, SUNNYSIDE_SOURCE_ASSETS};
};

struct FlightCase {
    const char* name;
    float scale;
    float speedX;
    float timeScale;
};
void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }

class IndependentEggRollFlight : public IndependentEggRollTest, public ::testing::WithParamInterface<FlightCase> {};

// In flight the sideways speed stays as thrown, so the shell's turn after a
// while is exactly the travel over the rolling radius.
TEST_P(IndependentEggRollFlight, ShellTurnsByTheSidewaysTravel) {
    const FlightCase& c = GetParam();
    SceneObject* e = egg(c.scale, c.speedX);
    ASSERT_NE(e, nullptr);
    const auto* roll = e->getComponent<IndependentEgg>();
    ASSERT_NE(roll, nullptr);
    body(e).setAngularVelocity(900); // a spin the body does not take
    engine.time().setTimeScale(c.timeScale);
    steps(10);
    const float seconds = 10 * engine::Time::fixedDeltaTime() * c.timeScale;
    const float expected = -c.speedX * seconds / (roll->rollRadius * c.scale) * engine::kRadToDeg;
    EXPECT_NEAR(shell(e)->localRotation(), std::remainder(expected, 360.0f), 0.05f);
    EXPECT_EQ(e->rotation(), 0.0f) << "the body itself never turns";
}

INSTANTIATE_TEST_SUITE_P(Throws, IndependentEggRollFlight,
                         ::testing::Values(FlightCase{"RightTurnsClockwise", 3, 1.0f, 1},
                                           FlightCase{"LeftTurnsAnticlockwise", 3, -1.0f, 1},
                                           FlightCase{"GiantEggTurnsSlower", 7, 1.0f, 1},
                                           FlightCase{"FastPastHalfATurn", 3, 12.0f, 1},
                                           FlightCase{"PausedStandsStill", 3, 1.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Down a slope like a bonus flipper's the egg slides to the right without
// turning, and its shell rolls clockwise with it; back from the pool it is
// upright again.
TEST_F(IndependentEggRollTest, SlidesDownASlopeUprightAndComesBackUpright) {
    SceneObject* slope = wall("Slope", {0, -1}, {6, 0.3f});
    slope->setRotation(-30);
    SceneObject* e = egg(3, 0);
    ASSERT_NE(e, nullptr);
    e->setPosition({-1.5f, 0.2f, 0});
    steps(40);
    EXPECT_GT(e->position().x, -1.3f) << "the egg slides down to the right";
    EXPECT_EQ(e->rotation(), 0.0f);
    EXPECT_LT(shell(e)->localRotation(), -10.0f) << "its shell rolls clockwise";

    e->setActive(false);
    e->setActive(true);
    EXPECT_EQ(shell(e)->localRotation(), 0.0f);
}

// Turning the shell every frame must not keep the body awake: an egg come to
// rest on flat ground sleeps and costs the simulation nothing.
TEST_F(IndependentEggRollTest, RestingEggFallsAsleep) {
    wall("Ground", {0, -1}, {6, 0.3f});
    SceneObject* e = egg(3, 0.5f);
    ASSERT_NE(e, nullptr);
    steps(150);
    EXPECT_TRUE(body(e).isSleeping());
}

} // namespace
