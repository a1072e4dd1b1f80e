// The bonus eggs go without the physics sweep that keeps fast bodies from
// passing through thin shapes, so each step catches their landings by overlap
// alone. The fastest a bonus egg gets is a fall from the ceiling of the rink
// (a flipper can bat it up that high); at that speed, in any pose, it must land
// on the thinnest shape of the bonus stage, a bucket's bottom, and stay on it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"

namespace {

using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec2;

struct LandingCase {
    const char* name;
    float rotation; // degrees
    float spin;     // degrees per second
};
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class BonusBucketTest : public testsupport::PhysicsTest {
protected:
    SceneObject* copyOf(const std::string& path) {
        engine::Template* stored = store.findTemplate(path);
        return stored ? engine::Template::copy(stored->root()) : nullptr;
    }
    engine::ResourceStore store{engine, SUNNYSIDE_SOURCE_ASSETS};
};

class BonusEggLandingTest : public BonusBucketTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(BonusEggLandingTest, FastestFallLandsOnTheBucketBottom) {
    const LandingCase& c = GetParam();
    SceneObject* rink = copyOf("Prefabs/Rink");
    SceneObject* stage = copyOf("Prefabs/Stage/BonusStage");
    ASSERT_NE(rink, nullptr);
    ASSERT_NE(stage, nullptr);
    // The bucket alone, where the stage puts it, without the stage's own components.
    SceneObject* bucket = stage->find("BucketA");
    ASSERT_NE(bucket, nullptr);
    bucket->setParent(nullptr, true);
    bucket->setActive(true);
    SceneObject* ceiling = rink->find("Ceiling");
    ASSERT_NE(ceiling, nullptr);

    float bottomTop = 0;
    for (auto* box : bucket->getComponentsInChildren<engine::BoxCollider>(true)) {
        if (box->isTrigger()) continue;
        bottomTop = bucket->position().y + box->offset().y + box->size().y * 0.5f;
    }
    const float ceilingUnder = ceiling->position().y - ceiling->getComponent<engine::BoxCollider>()->size().y * 0.5f;

    // Where in a step the egg meets the bottom decides how deep it gets: every
    // tenth of a step's travel is tried, one egg after another.
    const float g = 9.81f;
    for (int phase = 0; phase < 10; ++phase) {
        SceneObject* egg = copyOf("Prefabs/Players/RawEgg");
        ASSERT_NE(egg, nullptr);
        Rigidbody& rb = *egg->getComponent<Rigidbody>();
        ASSERT_FALSE(rb.continuous()) << "the bonus egg is the body this is about";
        const float start = bottomTop + 0.6f;
        const float speed = std::sqrt(2.0f * g * (ceilingUnder - start)); // as after a fall from the ceiling
        const float lift = speed * engine::Time::fixedDeltaTime() * static_cast<float>(phase) / 10.0f;
        egg->setPosition({bucket->position().x, start + lift, 0});
        egg->setRotation(c.rotation);
        egg->setActive(true);
        rb.setVelocity({0, -std::sqrt(speed * speed + 2.0f * g * lift)});
        rb.setAngularVelocity(c.spin);
        steps(60);
        EXPECT_GT(rb.position().y, bottomTop) << "at phase " << phase << " the egg passed through the bucket's bottom";
        // Still in the bucket: below its rim (0.78 above its middle) and between its walls.
        EXPECT_LT(rb.position().y, bucket->position().y + 0.78f) << "at phase " << phase;
        EXPECT_LT(std::abs(rb.position().x - bucket->position().x), 0.9f) << "at phase " << phase;
        egg->setActive(false);
    }
    EXPECT_EQ(physics.sweptStepCount(), 0u) << "nothing in this scene asks for the sweep";
}

INSTANTIATE_TEST_SUITE_P(Poses, BonusEggLandingTest,
                         ::testing::Values(LandingCase{"Upright", 0, 0}, LandingCase{"OnItsSide", 90, 0},
                                           LandingCase{"Slanted", 45, 0}, LandingCase{"UpsideDown", 180, 0},
                                           LandingCase{"Spinning", 30, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

// The giant-egg help makes the bonus eggs 7/3 as big. Such an egg is wider than
// the bucket's bottom and wedges between its walls; it must still sink into the
// zone that counts the catch.
TEST_F(BonusBucketTest, GiantEggSinksIntoTheCatchZone) {
    SceneObject* stage = copyOf("Prefabs/Stage/BonusStage");
    ASSERT_NE(stage, nullptr);
    SceneObject* bucket = stage->find("BucketA");
    ASSERT_NE(bucket, nullptr);
    bucket->setParent(nullptr, true);
    bucket->setActive(true);
    SceneObject* zone = bucket->find("Catch");
    ASSERT_NE(zone, nullptr);
    zone->setActive(false); // only where the egg ends up counts here, not what the catch does
    const auto* box = zone->getComponent<engine::BoxCollider>();
    const float zoneTop = zone->position().y + box->offset().y + box->size().y * 0.5f;

    SceneObject* egg = copyOf("Prefabs/Players/RawEgg");
    ASSERT_NE(egg, nullptr);
    egg->setLocalScale({7, 7, 7});
    egg->setPosition({bucket->position().x, bucket->position().y + 2.5f, 0});
    egg->setActive(true);
    steps(90);
    bool inZone = false;
    for (engine::SceneObject* o : physics.objectsAt({bucket->position().x, zoneTop - 0.05f})) inZone |= o == egg;
    EXPECT_TRUE(inZone) << "the giant egg rests above the catch zone, at " << egg->position().y;
}

} // namespace
