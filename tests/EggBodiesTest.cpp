// The shipped egg: its parts are bodies of their own held to the main body.
// Dropped on a floor, flung sideways or spun, it lands, turns and rests as one
// egg: no part drifts from where it was built and none pushes another away.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"

namespace {

using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec2;

const char* const kParts[] = {"Top", "UpperLeft", "Middle", "UpperRight", "LowerLeft", "LowerRight"};

struct ThrowCase {
    const char* name;
    Vec2 velocity;
    float spin; // degrees per second
};
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class EggBodiesTest : public testsupport::PhysicsTest, public ::testing::WithParamInterface<ThrowCase> {
protected:
    SceneObject* spawnEgg(Vec2 at) {
        engine::Template* stored = store.findTemplate("Prefabs/Players/Egg");
        if (!stored) return nullptr;
        SceneObject* egg = engine::Template::copy(stored->root());
        egg->setPosition({at.x, at.y, 0});
        egg->setActive(true);
        return egg;
    }
    engine::ResourceStore store{engine, SUNNYSIDE_SOURCE_ASSETS};
};

TEST_P(EggBodiesTest, LandsAndRestsAsOneEgg) {
    const ThrowCase& c = GetParam();
    wall("Floor", {0, -0.5f}, {40, 1});
    SceneObject* egg = spawnEgg({0, 2});
    ASSERT_NE(egg, nullptr);
    std::vector<engine::Vec3> built;
    float mass = egg->getComponent<Rigidbody>()->mass();
    for (const char* name : kParts) {
        SceneObject* part = egg->find(name);
        ASSERT_NE(part, nullptr) << name;
        built.push_back(part->localPosition());
        ASSERT_NE(part->getComponent<Rigidbody>(), nullptr) << name << " is a body of its own";
    }
    steps(1);
    for (const char* name : kParts) mass += egg->find(name)->getComponent<Rigidbody>()->mass();
    EXPECT_NEAR(mass, 1.0f, 0.02f) << "the egg weighs what it did as one body";

    for (Rigidbody* body : egg->getComponentsInChildren<Rigidbody>()) {
        body->setVelocity(c.velocity);
        body->setAngularVelocity(c.spin);
    }
    float worst = 0;
    for (int i = 0; i < 240; ++i) {
        steps(1);
        for (std::size_t k = 0; k < built.size(); ++k) {
            const engine::Vec3 now = egg->find(kParts[k])->localPosition();
            worst = std::max(worst, Vec2::distance(now.xy(), built[k].xy()));
        }
    }
    float atRest = 0;
    for (std::size_t k = 0; k < built.size(); ++k) {
        atRest = std::max(atRest, Vec2::distance(egg->find(kParts[k])->localPosition().xy(), built[k].xy()));
    }
    // Local units of an egg scaled by 3. The hinges give a little on impact,
    // less than a part's radius (0.035), and the parts settle back in place.
    EXPECT_LT(worst, 0.035f) << "a part was pushed out of the egg";
    EXPECT_LT(atRest, 0.005f) << "a part stayed out of its place";
    const Rigidbody& main = *egg->getComponent<Rigidbody>();
    EXPECT_LT(main.velocity().length(), 0.05f) << "the egg comes to rest";
    EXPECT_GT(main.position().y, 0.1f) << "it lies on the floor, not in it";
    EXPECT_LT(main.position().y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Throws, EggBodiesTest,
                         ::testing::Values(ThrowCase{"Dropped", {0, 0}, 0}, ThrowCase{"FlungSideways", {4, 3}, 0},
                                           ThrowCase{"Spun", {-1, 2}, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
