/*
 * Throws a round body at a wall that carries StickyWall and looks at it one second after the hit.
 * The test runs once for each value of the game manager's stickyWallStage, which is set before the
 * throw. With the flag on, the body must be frozen, weightless and still where it hit; with it
 * off, it must bounce back and fall on.
 */
#include "playfield/StickyWall.h"
#include "PlayfieldFixture.h"

using testsupport::PlayfieldTest;

namespace {

class StickyWallTest : public PlayfieldTest, public ::testing::WithParamInterface<bool> {
protected:
    // A body thrown sideways at a wall, above a floor far below.
    engine::Rigidbody* throwAtWall(const std::string& tag) {
        // The body's centre starts 2 units from the wall's centre with a radius of 0.2, so at 6
        // units a second it touches within 0.3 seconds, well inside the first run of 0.5.
        solid("Wall", {2.0f, 0.0f}, {0.2f, 6.0f})->addComponent<StickyWall>();
        engine::SceneObject* thrown = scene().createObject("Thrown");
        thrown->setTag(tag);
        thrown->setPosition({0.0f, 1.0f});
        auto* body = thrown->addComponent<engine::Rigidbody>();
        thrown->addComponent<engine::CircleCollider>(0.2f)->setRestitution(0.5f);
        body->setVelocity({6.0f, 0.0f});
        return body;
    }
};

TEST_P(StickyWallTest, OnAStickyWallStageWhateverTouchesTheWallStaysThere) {
    const bool sticky = GetParam();
    gm->stickyWallStage = sticky;
    // No tag is looked at: a stone sticks as well as the egg.
    engine::Rigidbody* body = throwAtWall("Untagged");
    runSeconds(0.5f);
    const engine::Vec2 hit = body->position();
    runSeconds(1.0f);

    if (sticky) {
        EXPECT_EQ(body->constraints(), engine::Rigidbody::FreezeAll);
        EXPECT_FLOAT_EQ(body->gravityScale(), 0.0f);
        EXPECT_EQ(body->velocity(), engine::Vec2(0, 0));
        EXPECT_NEAR(body->position().x, hit.x, 1e-4f);
        EXPECT_NEAR(body->position().y, hit.y, 1e-4f) << "a stuck body no longer falls";
        EXPECT_GT(body->position().x, 1.6f) << "it stuck at the wall";
    } else {
        EXPECT_EQ(body->constraints(), engine::Rigidbody::FreezeNone);
        EXPECT_LT(body->velocity().x, 0.0f) << "it bounced off";
        EXPECT_LT(body->position().y, hit.y - 1.0f) << "and keeps falling";
    }
}

// Bool() yields false and true, and the names tell the two runs apart in the report.
INSTANTIATE_TEST_SUITE_P(Stages, StickyWallTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "stickyWall" : "normal"); });

} // namespace
