/*
 * Puts a three-part egg into a play field built in code and checks how it cracks, wins and is
 * restored when shown again. A Respawn zone cracks the egg and raises gm->loseStreak, while a
 * Finish zone sets gm->countingStart and so arms the rest check. Once the egg lies still, that
 * check clears countingStart and starts a countdown routine on the player, which ends in the win.
 * Movement while armed sets gm->splatted, which makes a running countdown give up. Some tests set
 * these flags by hand to reach one stage directly.
 */
#include <cmath>

#include "PlayfieldFixture.h"

using testsupport::PlayfieldTest;

namespace {

class PlayerTest : public PlayfieldTest {
protected:
    // A pan bottom under the hand's stop with a finish zone around it; the egg
    // dropped from the hand lands there and comes to rest.
    void buildPan(bool panZoneOverFloor) {
        // With sizes as full extents, the floor's top lies at -2.0 + 0.2 = -1.8. The finish zone
        // spans -1.9 to -0.9 and the pan zone -1.8 to -1.4, so an egg lying on the floor overlaps
        // both when the pan zone is built.
        solid("PanFloor", {0.0f, -2.0f}, {3.0f, 0.4f});
        zone("Finish", {0.0f, -1.4f}, {3.0f, 1.0f});
        if (panZoneOverFloor) zone("Pan", {0.0f, -1.6f}, {3.0f, 0.4f});
    }
    bool won() const { return ui->currState == Enums::UISTATE::WIN; }
};

// ---- cracks ---------------------------------------------------------------

struct CrackCase {
    const char* name;
    int zones; // respawn zones overlapping where the egg falls
};

class PlayerCrackTest : public PlayerTest, public ::testing::WithParamInterface<CrackCase> {};

// The zones of one case lie in the same place, so the egg enters them together and each entry must
// count although the first already cracks it. Starting from 2, one zone gives a streak of 3 and
// two give 4.
TEST_P(PlayerCrackTest, EachRespawnZoneRaisesTheLoseStreakAndBringsTheHandBack) {
    for (int i = 0; i < GetParam().zones; ++i) zone("Respawn", {0.0f, -1.0f}, {4.0f, 0.6f});
    gm->loseStreak = 2;
    dropEgg();
    ASSERT_TRUE(egg->activeSelf());

    // runUntil returns -1 on a timeout and at least 1/30 when the condition came true, so
    // comparing with zero tells the two apart.
    ASSERT_GT(runUntil([&] { return !egg->activeSelf(); }, 3.0f), 0.0f) << "the egg never cracked";

    EXPECT_EQ(gm->loseStreak, 2 + GetParam().zones);
    EXPECT_TRUE(gm->splatted);
    EXPECT_FALSE(gm->countingStart);
    // The hand is back at the start point with the closed look and slides in again.
    EXPECT_TRUE(handObject->activeSelf());
    EXPECT_FALSE(hand->isFinished);
    EXPECT_LT(handObject->position().x, kEndPoint.x - 0.5f);
    EXPECT_GT(runUntil([&] { return hand->isFinished; }, 1.0f), 0.0f);
    EXPECT_NEAR(handObject->position().x, kEndPoint.x, 1e-4f);
    EXPECT_EQ(traceCount("effect", "name", "Crack"), GetParam().zones) << "one per crack, none at the drop";
    EXPECT_EQ(traceCount("vibrate", "ms", 30), GetParam().zones);
}

INSTANTIATE_TEST_SUITE_P(Zones, PlayerCrackTest, ::testing::Values(CrackCase{"one", 1}, CrackCase{"twoInOneStep", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the win check ----------------------------------------------------------

TEST_F(PlayerTest, RestInTheFinishZoneWinsTwoSecondsLater) {
    buildPan(false);
    const int stored = sm->LatestStage();
    dropEgg();

    const float armed = runUntil([&] { return gm->countingStart; }, 3.0f);
    ASSERT_GT(armed, 0.0f) << "the egg never entered the finish zone";
    const float counting = runUntil([&] { return !gm->countingStart; }, 3.0f);
    ASSERT_GT(counting, 0.0f) << "the egg never came to rest";
    EXPECT_EQ(player->routineCount(), 1u) << "the countdown runs on the egg";
    const engine::Vec2 v = eggBody()->velocity();
    EXPECT_LT(std::fabs(v.x), Player::kRestSpeed);
    EXPECT_LT(std::fabs(v.y), Player::kRestSpeed);

    // At 30 frames a second this is 57 frames, and the next call adds 6: the win must fall between
    // 1.9 and 2.1 seconds after the egg came to rest.
    runSeconds(1.9f);
    EXPECT_FALSE(won());
    runSeconds(0.2f);
    EXPECT_TRUE(won());
    EXPECT_EQ(sm->LatestStage(), stored + 1);
    EXPECT_EQ(traceCount("effect", "name", "Perfect"), 1);
}

TEST_F(PlayerTest, ACrackDuringTheCountdownStopsTheWin) {
    buildPan(false);
    const int stored = sm->LatestStage();
    dropEgg();
    ASSERT_GT(runUntil([&] { return gm->countingStart; }, 3.0f), 0.0f);
    ASSERT_GT(runUntil([&] { return !gm->countingStart; }, 3.0f), 0.0f);

    runSeconds(0.5f);
    // A hazard swings onto the resting egg before the countdown has run out.
    zone("Respawn", eggBody()->position(), {1.0f, 1.0f});
    runSeconds(0.2f);
    ASSERT_FALSE(egg->activeSelf()) << "the egg did not crack";
    EXPECT_EQ(gm->loseStreak, 1);

    // Long past the moment the win was due, so a countdown that outlived the crack would show
    // here.
    runSeconds(3.0f);
    EXPECT_FALSE(won());
    EXPECT_EQ(sm->LatestStage(), stored);
    EXPECT_EQ(traceCount("effect", "name", "Perfect"), 0);
    EXPECT_EQ(traceCount("effect", "name", "Great"), 0);
}

TEST_F(PlayerTest, AnEggRestingOnThePanZoneDoesNotCountUntilItLeavesIt) {
    buildPan(true);
    dropEgg();
    ASSERT_GT(runUntil([&] { return gm->countingStart; }, 3.0f), 0.0f);
    runSeconds(3.0f);
    EXPECT_TRUE(player->isOnPan);
    EXPECT_TRUE(gm->countingStart) << "the rest check must wait while the egg is on the pan";
    EXPECT_FALSE(won());
    EXPECT_GE(traceCount("vibrate", "ms", 10), 1) << "the pan is felt";

    // The egg rolls off the pan's surface but is still in the finish zone.
    scene().findObject("PanZone")->setActive(false);
    runFrames(2);
    EXPECT_FALSE(player->isOnPan);
    EXPECT_GT(runUntil([&] { return won(); }, 3.0f), 0.0f);
}

// The rest test compares both speeds strictly with 0.008.
struct RestCase {
    const char* name;
    engine::Vec2 velocity;
    bool counts;
};

class PlayerRestTest : public PlayerTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(PlayerRestTest, RestIsBothSpeedsBelowTheThreshold) {
    egg->setActive(true);
    // A kinematic body is not pulled by gravity, so the speed set below is still exact when the
    // rest check compares it.
    eggBody()->setBodyType(engine::BodyType::Kinematic);
    runFrames(1);
    gm->countingStart = true;
    gm->splatted = false;
    eggBody()->setVelocity(GetParam().velocity);
    runFrames(1);
    // An egg at rest trades the armed flag for a running countdown; a moving one stays armed and
    // has splatted raised, though it was cleared above.
    EXPECT_EQ(player->routineCount(), GetParam().counts ? 1u : 0u);
    EXPECT_EQ(gm->countingStart, !GetParam().counts);
    EXPECT_EQ(gm->splatted, !GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerRestTest,
                         ::testing::Values(RestCase{"still", {0, 0}, true}, RestCase{"justBelowX", {0.0079f, 0}, true},
                                           RestCase{"justBelowNegativeY", {0, -0.0079f}, true},
                                           RestCase{"atThresholdX", {0.008f, 0}, false},
                                           RestCase{"atThresholdNegativeY", {0, -0.008f}, false},
                                           RestCase{"moving", {0.5f, -1.0f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, EnteringTheFinishZoneAgainRearmsAfterTheCountdownGaveUp) {
    egg->setActive(true);
    runFrames(1);
    // The egg floats where it is, still a body that zones can report.
    for (auto& part : *player->rbChild) {
        // Without gravity and speed the body passes the rest check in mid-air, so no floor is
        // needed and no zone is entered until the test adds one.
        part->setGravityScale(0);
        part->setVelocity({0, 0});
        part->setAngularVelocity(0);
    }
    gm->countingStart = true;
    gm->splatted = true; // moved while armed, before the rest
    runFrames(1);
    // Came to rest: the rest check clears splatted and counts.
    EXPECT_FALSE(gm->countingStart);
    EXPECT_EQ(player->routineCount(), 1u);
    gm->splatted = true; // bounced out meanwhile
    // The countdown looks at splatted before its end: after 1.2 of its 2 seconds the routine is
    // already gone.
    runSeconds(1.2f);
    EXPECT_EQ(player->routineCount(), 0u) << "the countdown gave up";
    EXPECT_FALSE(gm->countingStart);

    zone("Finish", eggBody()->position(), {1.0f, 1.0f});
    runFrames(2);
    EXPECT_EQ(player->routineCount(), 1u) << "entering the finish zone re-arms the check";
    EXPECT_FALSE(gm->splatted);
}

// ---- showing the egg again -----------------------------------------------------

class PlayerResetTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayerResetTest, EveryShowAfterTheFirstRestoresThePartsAndTheColour) {
    const bool sticky = GetParam();
    engine::SceneObject* left = egg->child(0);
    const engine::Vec3 built = left->localPosition();
    egg->setActive(true);
    runFrames(1); // the parts are captured on the first frame
    ASSERT_TRUE(player->childLocalPos.has_value());

    left->setLocalPosition({0.5f, 0.5f, 0.0f});
    left->setLocalRotation(40.0f);
    for (auto& part : *player->rbChild) {
        part->setConstraints(engine::Rigidbody::FreezeAll);
        part->setGravityScale(0);
    }
    gm->stickyWallStage = sticky;
    // No frame runs between hiding and showing, so the restore must happen within setActive(true)
    // itself.
    egg->setActive(false);
    egg->setActive(true);

    EXPECT_NEAR(left->localPosition().x, built.x, 1e-5f);
    EXPECT_NEAR(left->localPosition().y, built.y, 1e-5f);
    EXPECT_FLOAT_EQ(left->localRotation(), 0.0f);
    // The loop stops before the last entry, the middle part's main body, which has a gravity scale
    // of its own and is checked separately below.
    for (std::size_t i = 0; i + 1 < player->rbChild->size(); ++i) {
        EXPECT_EQ((*player->rbChild)[i]->constraints(), engine::Rigidbody::FreezeNone);
        EXPECT_FLOAT_EQ((*player->rbChild)[i]->gravityScale(), Player::kChildGravityScale);
    }
    EXPECT_EQ(eggBody()->constraints(), engine::Rigidbody::FreezeNone);
    EXPECT_FLOAT_EQ(eggBody()->gravityScale(), Player::kBodyGravityScale) << "the main body gets 3 after the parts";
    EXPECT_EQ(player->eggSprite[0]->color, player->eggColor[sticky ? 1 : 0]);
}

INSTANTIATE_TEST_SUITE_P(Stages, PlayerResetTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "stickyWall" : "normal"); });

// The parts' built positions are captured in the first frame, which has not run here, so the
// rotation set by the test must survive the show.
TEST_F(PlayerTest, TheFirstShowRestoresNothing) {
    engine::SceneObject* left = egg->child(0);
    left->setLocalRotation(30.0f);
    egg->setActive(true);
    EXPECT_FLOAT_EQ(left->localRotation(), 30.0f);
    EXPECT_FALSE(player->childLocalPos.has_value());
}

} // namespace
