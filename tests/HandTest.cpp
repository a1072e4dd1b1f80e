#include "PlayfieldFixture.h"

using testsupport::PlayfieldTest;

namespace {

class HandTest : public PlayfieldTest {};

TEST_F(HandTest, SlidesInAndWaitsAtTheStop) {
    sm->RespawnPlayer(0);
    EXPECT_TRUE(handObject->activeSelf());
    EXPECT_FLOAT_EQ(handObject->position().x, kStartPoint.x);
    EXPECT_FALSE(hand->isFinished);
    const float arrived = runUntil([&] { return hand->isFinished; }, 2.0f);
    EXPECT_NEAR(arrived, Hand::kMoveSeconds, 0.05f);
    EXPECT_NEAR(handObject->position().x, kEndPoint.x, 1e-4f);
    EXPECT_FLOAT_EQ(handObject->position().y, kStartPoint.y) << "the hand moves only sideways";
    EXPECT_EQ(flashlight->parent(), handObject);
    EXPECT_NEAR(flashlight->localPosition().x, 4.1f, 1e-5f);
    EXPECT_NEAR(flashlight->localPosition().y, 0.3f, 1e-5f);
}

TEST_F(HandTest, TheDropShowsTheEggHandsOverTheFlashlightAndTheHandLeaves) {
    dropEgg();
    EXPECT_FALSE(hand->isFinished);
    EXPECT_TRUE(egg->activeSelf());
    EXPECT_NEAR(egg->position().x, hand->eggSpawn->position().x, 1e-5f);
    EXPECT_NEAR(egg->position().y, hand->eggSpawn->position().y, 1e-5f);
    EXPECT_EQ(ui->currState, Enums::UISTATE::INGAME);
    EXPECT_EQ(flashlight->parent(), eggMiddle);
    EXPECT_EQ(flashlight->localPosition(), engine::Vec3(0, 0, 0));

    runSeconds(0.4f);
    EXPECT_EQ(traceCount("effect", "name", "Release"), 1) << "a drop is not a crack";
    EXPECT_EQ(traceCount("effect", "name", "Crack"), 0);
    EXPECT_NEAR(handObject->position().x, kEndPoint.x, 1e-4f) << "the hand waits 0.5 s before it leaves";
    runSeconds(0.7f);
    EXPECT_FALSE(handObject->activeSelf()) << "the hand has slid out and is hidden";
    EXPECT_NEAR(handObject->position().x, kStartPoint.x, 1e-4f);
    // The flashlight stays with the falling egg after the hand is gone.
    EXPECT_EQ(flashlight->parent(), eggMiddle);
}

TEST_F(HandTest, TheSlideOutReadsTheStartPointWhenItBegins) {
    dropEgg();
    runSeconds(0.2f);
    stageData->startPoint->setPosition({-6.0f, 3.0f, 0.0f});
    runSeconds(1.0f);
    EXPECT_NEAR(handObject->position().x, -6.0f, 1e-4f);
}

// A crack soon after the drop brings the hand back; the slide-out scheduled
// by that drop must not take the fresh hand away again.
struct StaleCase {
    const char* name;
    float crackAfter; // seconds after the drop
};

class HandStaleSlideOutTest : public HandTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(HandStaleSlideOutTest, ASlideOutFromBeforeTheRespawnDoesNothing) {
    dropEgg();
    runSeconds(GetParam().crackAfter);
    // The egg touches a hazard where it is.
    engine::SceneObject* hazard = zone("Respawn", eggBody()->position(), {2.0f, 2.0f});
    ASSERT_GT(runUntil([&] { return !egg->activeSelf(); }, 0.2f), 0.0f) << "the egg did not crack";
    hazard->setActive(false);

    runSeconds(2.0f);
    EXPECT_TRUE(handObject->activeSelf()) << "the respawned hand was hidden by the old slide-out";
    EXPECT_TRUE(hand->isFinished);
    EXPECT_NEAR(handObject->position().x, kEndPoint.x, 1e-4f);

    // The next drop comes from a visible hand at its stop and leaves as usual.
    hand->SpawnEgg();
    EXPECT_NEAR(egg->position().x, kEndPoint.x, 1e-4f);
    runSeconds(1.2f);
    EXPECT_FALSE(handObject->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(CrackTimes, HandStaleSlideOutTest,
                         ::testing::Values(StaleCase{"beforeTheWait", 0.1f}, StaleCase{"justBeforeTheSlideOut", 0.43f},
                                           StaleCase{"duringTheSlideOut", 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
