/*
 * Plays a bonus-lane hand through its run: it slides in closed, opens to drop one pooled egg,
 * waits, slides back and hides. The fixture wires one lane and two queued eggs into rm; the tests
 * start a run with SpawnHand, let game time pass and then read positions, sprites and trace
 * entries. Eggs leave in the order the fixture queued them, which is how a test knows which pool
 * entry to look at. The waits are tuned to one run's timing: the drop falls between 0.4 and 0.6 s,
 * the slide-out at about 1.0 s and the hiding before 1.6 s.
 */
#include "playfield/HandIndependent.h"
#include "PlayfieldFixture.h"
#include "platform/animation/Tweens.h"
#include "playfield/IndependentEgg.h"

using testsupport::PlayfieldTest;

namespace {

// The bonus stage's lane 1 with its hand and a pool of two bonus eggs.
class HandIndependentTest : public PlayfieldTest {
protected:
    // Both points share y = 4, so a run is a sideways move of 3 units and x alone tells where the
    // hand is.
    static constexpr engine::Vec2 kLaneStart{-4.0f, 4.0f};
    static constexpr engine::Vec2 kLaneEnd{-1.0f, 4.0f};

    HandIndependent* laneHand = nullptr;
    engine::SceneObject* laneObject = nullptr;
    // Holds the eggs in queue order, so pool[0] is expected out first and pool[1] second.
    std::vector<engine::SceneObject*> pool;

    void SetUp() override {
        PlayfieldTest::SetUp();
        rm->openHand = engine::SpriteAsset{"Sprites/hand_open"};
        rm->closeHand = engine::SpriteAsset{"Sprites/hand_closed"};
        laneObject = scene().createObject("HandIndependent");
        laneHand = laneObject->addComponent<HandIndependent>();
        laneHand->spriteRend = laneObject->addComponent<engine::SpriteRenderer>()->ref<engine::SpriteRenderer>();
        engine::SceneObject* eggSpawn = scene().createObject("EggSpawn", laneObject);
        eggSpawn->setLocalPosition({0.0f, -0.5f, 0.0f});
        laneHand->eggSpawn = eggSpawn->ref();
        laneHand->particleSpawn = scene().createObject("ParticleSpawn", laneObject)->ref();
        // The lane starts hidden, the same state a finished run leaves it in.
        laneObject->setActive(false);
        // SpawnHand counts lanes from 1 but these arrays start at 0, so lane 1 lives in slot 0.
        rm->handIndependent[0] = laneObject->ref();
        rm->handIndependentData[0] = laneHand->ref<HandIndependent>();

        engine::SceneObject* raw = scene().createObject("RawEgg");
        raw->setActive(false);
        rm->rawEgg = raw->ref();
        for (int i = 0; i < 2; ++i) pool.push_back(bonusEgg("RawEgg" + std::to_string(i)));
    }

    engine::SceneObject* bonusEgg(const std::string& name) {
        engine::SceneObject* e = scene().createObject(name);
        e->setTag("Egg");
        e->addComponent<engine::Rigidbody>();
        e->addComponent<engine::CircleCollider>(0.1f);
        auto* parts = e->addComponent<IndependentEgg>();
        for (float x : {-0.05f, 0.05f}) {
            engine::SceneObject* p = scene().createObject("Part", e);
            p->setLocalPosition({x, 0.02f, 0.0f});
            parts->child.push_back(p->ref());
        }
        // Queued inactive, so eggsOut counts only the eggs that a run has shown.
        e->setActive(false);
        rm->eggQueue.push_back(e->ref());
        return e;
    }

    int eggsOut() const {
        int n = 0;
        for (auto* e : pool) n += e->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(HandIndependentTest, SlidesInDropsOneEggAndHidesAgain) {
    ASSERT_NE(rm->SpawnHand(1, kLaneStart, kLaneEnd), nullptr);
    EXPECT_EQ(laneHand->spriteRend->sprite.path, "Sprites/hand_closed");
    runSeconds(0.4f);
    EXPECT_EQ(eggsOut(), 0);

    runSeconds(0.2f);
    EXPECT_EQ(eggsOut(), 1);
    EXPECT_EQ(laneHand->spriteRend->sprite.path, "Sprites/hand_open");
    EXPECT_NEAR(pool[0]->position().x, kLaneEnd.x, 1e-4f) << "the egg leaves from the hand's stop";
    EXPECT_EQ(traceCount("effect", "name", "Release"), 1) << "a drop is not a crack";
    EXPECT_EQ(traceCount("effect", "name", "Crack"), 0);
    EXPECT_TRUE(laneObject->activeSelf());

    // This brings the total to 1.6 s, just past the end of the run.
    runSeconds(1.0f);
    EXPECT_FALSE(laneObject->activeSelf()) << "the lane is free again about 1.5 s after the spawn";
    EXPECT_NEAR(laneObject->position().x, kLaneStart.x, 1e-4f);
}

TEST_F(HandIndependentTest, ABusyLaneRefusesASecondSpawn) {
    ASSERT_NE(rm->SpawnHand(1, kLaneStart, kLaneEnd), nullptr);
    // At 0.3 s the hand is still sliding in and has dropped nothing yet.
    runSeconds(0.3f);
    EXPECT_EQ(rm->SpawnHand(1, kLaneStart, kLaneEnd), nullptr);
    // At 1.8 s in total, a second run wrongly started at 0.3 s would have dropped its egg too, and
    // the count would be 2.
    runSeconds(1.5f);
    EXPECT_EQ(eggsOut(), 1);
}

// The session reset stops the hands but not a wait already scheduled; a lane
// spawned again meanwhile must run its own course undisturbed.
TEST_F(HandIndependentTest, ASlideOutFromBeforeTheLaneWasSpawnedAgainDoesNothing) {
    ASSERT_NE(rm->SpawnHand(1, kLaneStart, kLaneEnd), nullptr);
    runSeconds(0.6f); // dropped; its slide-out is due at about 1.0 s
    rm->DespawnIndependentHand();
    ASSERT_NE(rm->SpawnHand(1, kLaneStart, kLaneEnd), nullptr);

    runSeconds(0.6f); // the old slide-out's time has come
    EXPECT_EQ(eggsOut(), 2) << "the fresh run dropped its egg";
    EXPECT_NEAR(pool[1]->position().x, kLaneEnd.x, 1e-4f);
    EXPECT_NEAR(laneObject->position().x, kLaneEnd.x, 1e-4f) << "pulled back by the old slide-out";
    // The fresh run is now 1.05 s old and the old one would be 1.65 s old, past its hiding time,
    // so a hidden hand here can only come from the stale wait.
    runSeconds(0.45f);
    EXPECT_TRUE(laneObject->activeSelf()) << "hidden by the old slide-out before its own run ended";
    runSeconds(0.6f);
    EXPECT_FALSE(laneObject->activeSelf());
}

TEST_F(HandIndependentTest, AnEggTakenAgainFromThePoolHasItsPartsBack) {
    engine::SceneObject* first = pool[0];
    first->setActive(true);
    runFrames(1); // the parts are captured on the first frame
    engine::SceneObject* part = first->child(0);
    // Copied before the part is moved, so there is an untouched value to compare with later.
    const engine::Vec3 built = part->localPosition();
    part->setLocalPosition({0.3f, -0.2f, 0.0f});
    part->setLocalRotation(75.0f);
    first->setActive(false);

    // With only this egg queued, SpawnEgg has to hand out the one whose part was displaced.
    rm->eggQueue.clear();
    rm->eggQueue.push_back(first->ref());
    ASSERT_EQ(rm->SpawnEgg({1.0f, 1.0f}, 0.0f), first);
    EXPECT_EQ(part->localPosition(), built);
    EXPECT_FLOAT_EQ(part->localRotation(), 0.0f);
}

} // namespace
