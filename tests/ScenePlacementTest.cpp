// Placing an object in the world under a parent that is moved, turned and
// scaled: the position and the rotation set at once land exactly where setting
// them one after the other does (the physics world writes bodies back this way).
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace {

TEST(ScenePlacementTest, PositionAndRotationAtOnceMatchTheTwoSetters) {
    engine::Engine e;
    engine::SceneObject* parent = e.scene().createObject("Egg");
    parent->setPosition({1.5f, -2.25f, 0.5f});
    parent->setRotation(33);
    parent->setLocalScale({3, 2, 1});
    engine::SceneObject* apart = e.scene().createObject("Apart", parent);
    engine::SceneObject* together = e.scene().createObject("Together", parent);
    engine::SceneObject* below = e.scene().createObject("Below", together);
    below->setLocalPosition({0.1f, 0.2f, 0});
    const engine::Vec2 before = below->position().xy();

    apart->setPosition({4.125f, 0.75f, 2});
    apart->setRotation(-71.5f);
    together->setPositionAndRotation({4.125f, 0.75f, 2}, -71.5f);

    EXPECT_EQ(together->localPosition().x, apart->localPosition().x);
    EXPECT_EQ(together->localPosition().y, apart->localPosition().y);
    EXPECT_EQ(together->localPosition().z, apart->localPosition().z);
    EXPECT_EQ(together->localRotation(), apart->localRotation());
    // A child follows.
    EXPECT_NE(below->position().xy().x, before.x);
    EXPECT_NEAR(below->position().x, together->transformPoint({0.1f, 0.2f}).x, 1e-6f);
    EXPECT_NEAR(below->position().y, together->transformPoint({0.1f, 0.2f}).y, 1e-6f);
}

} // namespace
