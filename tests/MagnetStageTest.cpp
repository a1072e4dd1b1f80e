// Magnets on a stage: the list a stage start makes, the South magnets switched
// off at every egg drop and on by a trigger zone, the shared strength of a
// magnet group and the bar lights of a switchable magnet.

#include <string>
#include <vector>

#include "PlayfieldFixture.h"
#include "playfield/ElectroMagnet.h"
#include "playfield/Magnet.h"
#include "playfield/MagnetBar.h"
#include "playfield/MagnetTrigger.h"
#include "playfield/MagnetWorld.h"

using testsupport::PlayfieldTest;

namespace {

using Pole = Magnet::Pole;

class MagnetStageTest : public PlayfieldTest {
protected:
    engine::SceneObject* stageRoot = nullptr;
    Magnet* stageNorth = nullptr;
    Magnet* stageSouth = nullptr;
    Magnet* eggMagnet = nullptr;
    Magnet* eggSpare = nullptr;

    void SetUp() override {
        PlayfieldTest::SetUp();
        scene().createObject("MagnetWorld")->addComponent<MagnetWorld>();
        stageRoot = sm->stage[0].get();
        stageData->isMagnet = true;
        sm->LatestStage(1);
        // A strong North magnet to the right of where the hand drops the egg and
        // a South one far to the left.
        stageNorth = magnetAt(stageRoot, "North", Pole::North, {3.0f, 2.0f}, 30.0f);
        stageSouth = magnetAt(stageRoot, "South", Pole::South, {-3.0f, 2.0f}, 30.0f);
        // The egg's own magnets ride on its middle part; the spare one is switched off.
        eggMagnet = eggPart("EggMagnet");
        eggSpare = eggPart("SpareMagnet");
        eggSpare->object().setActive(false);
    }

    Magnet* magnetAt(engine::SceneObject* parent, const std::string& name, Pole pole, engine::Vec2 at, float strength) {
        engine::SceneObject* o = scene().createObject(name, parent);
        o->setPosition(at);
        auto* m = o->addComponent<Magnet>();
        m->MagneticPole = pole;
        m->MagnetForce = strength;
        return m;
    }
    Magnet* eggPart(const std::string& name) {
        Magnet* m = magnetAt(eggMiddle, name, Pole::South, {0.0f, 0.0f}, 10.0f);
        m->object().setTag("Player");
        m->RigidBody = eggBody()->ref<engine::Rigidbody>();
        return m;
    }

    std::vector<Magnet*> list() const {
        std::vector<Magnet*> out;
        for (const auto& m : gm->magnets) out.push_back(m.get());
        return out;
    }
};

TEST_F(MagnetStageTest, AStageStartCollectsTheHiddenEggsMagnetsAndTheyPullTheDroppedEgg) {
    gm->StartGame();
    ASSERT_FALSE(egg->activeSelf()) << "the session reset hides the egg";

    EXPECT_EQ(list(), (std::vector<Magnet*>{stageNorth, stageSouth, eggMagnet}));
    EXPECT_EQ(gm->magnetLength, 3);
    EXPECT_TRUE(gm->isMagnetWorld);
    EXPECT_TRUE(stageNorth->isMagnetActive);
    EXPECT_FALSE(stageSouth->isMagnetActive);

    dropEgg();
    runSeconds(0.3f);

    // Falling straight down but for the pull of the North magnet to the right.
    EXPECT_GT(eggBody()->velocity().x, 1.0f);
}

TEST_F(MagnetStageTest, SouthMagnetsGoOffAtEveryDropAndOnWhenTheEggPassesATrigger) {
    engine::SceneObject* trigger = zone("MagnetTrigger", {0.0f, 1.0f}, {4.0f, 0.4f});
    trigger->setTag("Untagged");
    trigger->addComponent<MagnetTrigger>();
    zone("Respawn", {0.0f, -1.5f}, {4.0f, 0.5f});
    // Weak enough to leave the egg's fall as it is.
    stageNorth->MagnetForce = stageSouth->MagnetForce = 6.0f;
    gm->StartGame();

    dropEgg();
    EXPECT_FALSE(stageSouth->isMagnetActive) << "the drop switches the South magnets off";
    ASSERT_GT(runUntil([&] { return stageSouth->isMagnetActive; }, 2.0f), 0.0f) << "the trigger never switched it on";
    ASSERT_GT(runUntil([&] { return !egg->activeSelf(); }, 3.0f), 0.0f) << "the egg never cracked";
    EXPECT_TRUE(stageSouth->isMagnetActive);

    dropEgg();
    EXPECT_FALSE(stageSouth->isMagnetActive) << "a new egg must pass a trigger again";
    // However many eggs are dropped, the list holds the stage's and the egg's magnets once.
    EXPECT_EQ(list(), (std::vector<Magnet*>{stageNorth, stageSouth, eggMagnet}));
    EXPECT_EQ(gm->magnetLength, 3);
    EXPECT_GT(runUntil([&] { return stageSouth->isMagnetActive; }, 2.0f), 0.0f);
}

TEST_F(MagnetStageTest, AGroupGivesItsMagnetsItsStrengthOnItsFirstFrameAndWhenChanged) {
    engine::SceneObject* group = scene().createObject("Group", stageRoot);
    auto* electro = group->addComponent<ElectroMagnet>();
    electro->MagnetForce = 42.0f;
    Magnet* first = magnetAt(group, "A", Pole::North, {1, 1}, 0.0f);
    Magnet* second = magnetAt(group, "B", Pole::South, {2, 1}, 7.0f);

    runFrames(1);
    EXPECT_EQ(first->MagnetForce, 42.0f);
    EXPECT_EQ(second->MagnetForce, 42.0f);
    EXPECT_EQ(stageNorth->MagnetForce, 30.0f) << "a magnet outside the group keeps its own";

    electro->SetMagnetForce(12.0f);
    EXPECT_EQ(first->MagnetForce, 12.0f);
    EXPECT_EQ(second->MagnetForce, 12.0f);
}

struct SwitchCase {
    const char* name;
    Pole pole;
    bool lights; // the bar follows the switch
};

class MagnetSwitchTest : public MagnetStageTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MagnetSwitchTest, SwitchingASouthMagnetLightsItsBar) {
    engine::SceneObject* barObject = scene().createObject("Bar", stageRoot);
    auto* bar = barObject->addComponent<MagnetBar>();
    std::vector<engine::SceneObject*> effects;
    for (const char* name : {"Signal", "SparkLeft", "SparkRight"}) {
        effects.push_back(scene().createObject(name, barObject));
        effects.back()->setActive(false);
    }
    bar->signal = effects[0]->ref();
    bar->electricMagnet = {effects[1]->ref(), effects[2]->ref()};
    Magnet* m = GetParam().pole == Pole::South ? stageSouth : stageNorth;
    m->magnetBar = bar->ref<MagnetBar>();

    m->SetMagnetActive(true);
    EXPECT_TRUE(m->isMagnetActive);
    for (auto* e : effects) EXPECT_EQ(e->activeSelf(), GetParam().lights) << e->name();

    for (auto* e : effects) e->setActive(true);
    m->SetMagnetActive(false);
    EXPECT_FALSE(m->isMagnetActive);
    for (auto* e : effects) EXPECT_EQ(e->activeSelf(), !GetParam().lights) << e->name();
}

INSTANTIATE_TEST_SUITE_P(Poles, MagnetSwitchTest,
                         ::testing::Values(SwitchCase{"south", Pole::South, true},
                                           SwitchCase{"north", Pole::North, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
