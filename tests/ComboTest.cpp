/*
 * Drops tagged physics bodies into the catch and miss zones of a bonus stage, and moves others
 * through water, then checks what came of it. A ComboTest sets the combo, the bonus timer or the
 * record it needs, drops a body and runs frames until the contact has been handled. Results are
 * read from the shared game state, the settings store, the labels and the trace of vibrations,
 * effects and sounds. The water tests instead look at the splash flag and count splash effects.
 */
#include "PlayfieldFixture.h"
#include "flow/StageBonus.h"
#include "platform/animation/Tweens.h"
#include "platform/core/Log.h"
#include "playfield/ComboAdder.h"
#include "playfield/ComboReset.h"
#include "playfield/EggParticle.h"

using testsupport::PlayfieldTest;

namespace {

// The bonus stage's bucket: a catch zone and a miss zone beside it, each a box
// that the zone marks as a trigger itself, and one "Max Combo" label.
class ComboTest : public PlayfieldTest {
protected:
    StageBonus* bonus = nullptr;
    engine::TextRenderer* recordLabel = nullptr;
    ComboAdder* adder = nullptr;
    ComboReset* reset = nullptr;
    engine::SceneObject* catchZone = nullptr;
    engine::SceneObject* missZone = nullptr;

    // World positions, although both spawns are children of the catch zone at (-1, 0). They differ
    // from each other so that the position in the trace tells the two effects apart.
    static constexpr engine::Vec2 kConfettiAt{-1.0f, 1.5f};
    static constexpr engine::Vec2 kFireworkAt{-1.0f, 2.5f};

    void SetUp() override {
        PlayfieldTest::SetUp();
        engine::SceneObject* stage = scene().createObject("BonusStage");
        bonus = stage->addComponent<StageBonus>();
        recordLabel = scene().createObject("MaxCombo", stage)->addComponent<engine::TextRenderer>();
        // The question mark is text that no combo produces, so a label still showing it proves
        // that no record was announced.
        recordLabel->text = "Max Combo\n?";
        bonus->maxComboText = {recordLabel->ref<engine::TextRenderer>()};
        sm->bonusStageData = bonus->ref<StageBonus>();

        catchZone = scene().createObject("Catch", stage);
        catchZone->setPosition({-1.0f, 0.0f});
        // Added before the ComboAdder and not marked as a trigger here, so the trigger flag the
        // first test finds must come from the zone component.
        catchZone->addComponent<engine::BoxCollider>(engine::Vec2{1.0f, 0.5f});
        adder = catchZone->addComponent<ComboAdder>();
        engine::SceneObject* confetti = scene().createObject("Confetti", catchZone);
        confetti->setPosition(kConfettiAt);
        engine::SceneObject* firework = scene().createObject("Firework", catchZone);
        firework->setPosition(kFireworkAt);
        adder->confettiSpawn = confetti->ref();
        adder->particleSpawn = firework->ref();

        missZone = scene().createObject("Miss", stage);
        missZone->setPosition({1.5f, 0.0f});
        missZone->addComponent<engine::BoxCollider>(engine::Vec2{1.0f, 0.5f});
        reset = missZone->addComponent<ComboReset>();
        runFrames(1);
    }

    // A body with this tag dropped just above the zone.
    engine::SceneObject* dropInto(engine::SceneObject* zoneObject, const std::string& tag) {
        engine::SceneObject* e = scene().createObject("Falling" + tag);
        e->setTag(tag);
        // The start is 0.6 above the zone's centre. With a radius of 0.1 the body's lowest point
        // is 0.5 above it, and gravity has to carry it in.
        e->setPosition(zoneObject->position().xy() + engine::Vec2{0.0f, 0.6f});
        e->addComponent<engine::Rigidbody>();
        e->addComponent<engine::CircleCollider>(0.1f);
        return e;
    }
    // Lets the body fall in and the effects it asked for come out.
    void settle() { runSeconds(0.5f); }

    // The default of -1 tells a key that was not written from a stored combo.
    int storedRecord() const { return store->getInt("MaxCombo", -1); }
    bool badgeShown() const { return gameplay->combo->activeSelf(); }
};

TEST_F(ComboTest, TheZonesMakeTheirBoxesTriggers) {
    EXPECT_TRUE(catchZone->getComponent<engine::BoxCollider>()->isTrigger());
    EXPECT_TRUE(missZone->getComponent<engine::BoxCollider>()->isTrigger());
}

TEST_F(ComboTest, ACatchCountsCelebratesAndSetsTheRecord) {
    engine::SceneObject* e = dropInto(catchZone, "Egg");
    settle();
    EXPECT_FALSE(e->activeSelf()) << "the egg vanishes into the bucket";
    EXPECT_EQ(gm->combo, 1);
    EXPECT_EQ(gameplay->comboText->text, "1x");
    EXPECT_TRUE(badgeShown());
    // A catch vibrates for 10 ms and a miss for 100, so the length shows in the trace which zone
    // reacted.
    EXPECT_EQ(traceCount("vibrate", "ms", 10), 1);
    EXPECT_EQ(traceCount("effect", "position", {kConfettiAt.x, kConfettiAt.y}), 1);
    EXPECT_EQ(traceCount("effect", "name", "Confetti"), 1);
    EXPECT_EQ(traceCount("effect", "position", {kFireworkAt.x, kFireworkAt.y}), 1);
    EXPECT_EQ(traceCount("effect", "name", "Firework_win"), 1);
    // The record has to agree in the save data, in the store and on the label.
    EXPECT_EQ(gm->saveData->MaxCombo(), 1);
    EXPECT_EQ(storedRecord(), 1);
    EXPECT_EQ(recordLabel->text, "Max Combo\n1x");
}

TEST_F(ComboTest, AnEggAfterTheBonusTimeIsSwallowedWithoutEffect) {
    bonus->timer = -5.0f;
    // Starting from 3 makes both a counted catch (4) and a reset (0) visible. It would also beat
    // the empty record, so the -1 expected below shows that nothing was saved.
    gm->combo = 3;
    engine::SceneObject* e = dropInto(catchZone, "Egg");
    settle();
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(gm->combo, 3);
    EXPECT_FALSE(badgeShown());
    EXPECT_EQ(traceCount("vibrate", "ms", 10), 0);
    EXPECT_EQ(traceCount("effect", "name", "Confetti"), 0);
    EXPECT_EQ(storedRecord(), -1);
}

TEST_F(ComboTest, OnlyARecordBeatenOutrightIsWritten) {
    // With a record of 2, the first catch raises the combo from 1 to 2, which only ties it. The
    // second makes 3, and that is the value written.
    gm->saveData->MaxCombo(2);
    gm->combo = 1;
    dropInto(catchZone, "Egg");
    settle();
    EXPECT_EQ(gm->combo, 2);
    EXPECT_EQ(recordLabel->text, "Max Combo\n?") << "an equal combo is no record";

    dropInto(catchZone, "Egg");
    settle();
    EXPECT_EQ(gm->combo, 3);
    EXPECT_EQ(storedRecord(), 3);
    EXPECT_EQ(recordLabel->text, "Max Combo\n3x");
}

TEST_F(ComboTest, QuickCatchesRestartTheComboPunchFromItsPlainSize) {
    engine::SceneObject* label = &gameplay->comboText->object();
    dropInto(catchZone, "Egg");
    const float first = runUntil([&] { return gm->combo == 1; }, 1.0f);
    ASSERT_GT(first, 0.0f);
    runFrames(2); // mid-punch
    // The label must be away from its plain size here, or the test would not show that a punch
    // under way gets interrupted.
    ASSERT_NE(label->localScale(), engine::Vec3::one());
    engine::SceneObject* second = dropInto(catchZone, "Egg");
    ASSERT_GT(runUntil([&] { return !second->activeSelf(); }, 1.0f), 0.0f);
    // Counted as soon as the second egg vanishes. Two tweens would mean that both punches are
    // changing the scale of one label.
    EXPECT_EQ(engine::Tweens::count(label), 1) << "the earlier punch was stopped";
    runSeconds(0.4f);
    // If the second punch took the scale it found in mid-punch as its base, the label would settle
    // at that size instead of at one.
    EXPECT_EQ(label->localScale(), engine::Vec3::one()) << "the label never grows cumulatively";
    EXPECT_EQ(gameplay->comboText->text, "2x");
}

struct MissCase {
    const char* name;
    bool comboResetParticle;
    float timer; // seconds into the bonus time
};

class ComboMissTest : public ComboTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(ComboMissTest, AMissEndsTheComboAndHidesTheBadge) {
    // Set after the fixture has already run a frame, so the zone has to read the flag when the egg
    // arrives and not once at its start.
    reset->comboResetParticle = GetParam().comboResetParticle;
    bonus->timer = GetParam().timer;
    gm->combo = 4;
    gameplay->combo->setActive(true);
    engine::SceneObject* e = dropInto(missZone, "Egg");
    settle();
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(gm->combo, 0);
    EXPECT_FALSE(badgeShown());
    EXPECT_EQ(traceCount("vibrate", "ms", 100), 1);
    // The flag decides the effect alone; the reset, the hidden badge and the vibration are
    // expected in both cases.
    EXPECT_EQ(traceCount("effect", "name", "ComboReset"), GetParam().comboResetParticle ? 1 : 0);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Zones, ComboMissTest,
                         ::testing::Values(MissCase{"plain", false, 3.0f}, MissCase{"withEffect", true, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboTest, AnEggMissedAfterTheBonusTimeGoesQuietly) {
    // Switched on so that the absent effect can be put down to the expired timer and not to the
    // flag.
    reset->comboResetParticle = true;
    bonus->timer = -5.0f; // the time is up; the summary is on screen
    gm->combo = 4;
    engine::SceneObject* e = dropInto(missZone, "Egg");
    settle();
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(gm->combo, 4) << "the run's result stands";
    EXPECT_EQ(traceCount("vibrate", "ms", 100), 0);
    EXPECT_EQ(traceCount("effect", "name", "ComboReset"), 0);
    EXPECT_EQ(traceCount("sound", "clip", "Audio/SFX/lose"), 0);
}

// Only bonus eggs count: the player's egg and scenery pass through both zones.
struct OtherBodyCase {
    const char* name;
    bool catchZone;
    const char* tag;
};

class ComboOtherBodyTest : public ComboTest, public ::testing::WithParamInterface<OtherBodyCase> {};

TEST_P(ComboOtherBodyTest, ABodyThatIsNoBonusEggChangesNothing) {
    engine::LogCapture lines;
    gm->combo = 2;
    engine::SceneObject* e = dropInto(GetParam().catchZone ? catchZone : missZone, GetParam().tag);
    settle();
    EXPECT_TRUE(e->activeSelf());
    EXPECT_EQ(gm->combo, 2);
    // The log line proves that the body reached the zone. Without it, an unchanged combo could
    // also mean that the body missed the box altogether.
    EXPECT_TRUE(lines.contains(GetParam().catchZone ? "its detecting other" : "reset detecting other"));
    EXPECT_FALSE(lines.contains(GetParam().catchZone ? "its detecting Egg" : "reset detecting Egg"));
    EXPECT_EQ(traceCount("vibrate", "ms", GetParam().catchZone ? 10 : 100), 0);
}

// The last case fixes that tags are compared case by case: "egg" is treated like any other body.
INSTANTIATE_TEST_SUITE_P(Bodies, ComboOtherBodyTest,
                         ::testing::Values(OtherBodyCase{"playerInTheBucket", true, "Player"},
                                           OtherBodyCase{"stoneInTheBucket", true, "Untagged"},
                                           OtherBodyCase{"playerOnTheMiss", false, "Player"},
                                           OtherBodyCase{"lowerCaseEgg", false, "egg"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- water --------------------------------------------------------------------

class EggParticleTest : public PlayfieldTest {
protected:
    EggParticle* water = nullptr;

    void SetUp() override {
        PlayfieldTest::SetUp();
        engine::SceneObject* w = zone("Water", {0.0f, 0.0f}, {2.0f, 1.0f});
        water = w->addComponent<EggParticle>();
        water->particleType = Enums::PARTICLE::YELLOW_SPLASH;
    }

    // A floating body moved in and out of the water by hand.
    engine::SceneObject* floater(const std::string& tag, engine::Vec2 at) {
        engine::SceneObject* f = scene().createObject("Floater" + tag);
        f->setTag(tag);
        f->setPosition(at);
        // Without gravity the body stays where a test puts it, so it enters and leaves the water
        // only through moveTo.
        f->addComponent<engine::Rigidbody>()->setGravityScale(0);
        f->addComponent<engine::CircleCollider>(0.1f);
        return f;
    }
    void moveTo(engine::SceneObject* f, engine::Vec2 at) {
        f->setPosition(at);
        // Frames have to pass before physics notices the new position and reports an entry or an
        // exit.
        runFrames(3);
    }
    // YELLOW_SPLASH appears in the trace under this name. The count covers the whole scene, not
    // one particular pool.
    int splashes() const { return traceCount("effect", "name", "Splash2"); }
};

TEST_F(EggParticleTest, OneSplashPerDipOfThePlayersEgg) {
    engine::SceneObject* eggPart = floater("Player", {0.0f, 3.0f});
    engine::SceneObject* secondPart = floater("Player", {0.5f, 3.0f});
    engine::SceneObject* stone = floater("Untagged", {-0.5f, 3.0f});
    runFrames(1);

    moveTo(eggPart, {0.0f, 0.0f});
    EXPECT_TRUE(water->isSplash);
    EXPECT_EQ(splashes(), 1);
    moveTo(secondPart, {0.5f, 0.0f});
    EXPECT_EQ(splashes(), 1) << "still in the water: no second splash";

    // A stone coming and going does not re-arm the water.
    moveTo(stone, {-0.5f, 0.0f});
    // Both player parts are still in the water. An exit that ignored the tag would clear isSplash
    // here, and the next part to enter would splash again.
    moveTo(stone, {-0.5f, 3.0f});
    EXPECT_TRUE(water->isSplash);

    moveTo(secondPart, {0.5f, 3.0f});
    moveTo(eggPart, {0.0f, 3.0f});
    EXPECT_FALSE(water->isSplash);
    moveTo(eggPart, {0.0f, 0.0f});
    EXPECT_EQ(splashes(), 2) << "out and in again splashes again";
    // The same part entered first on both dips and was at the origin each time, so both effects
    // share that position.
    EXPECT_EQ(traceCount("effect", "position", {0.0f, 0.0f}), 2) << "at the egg";
}

// The shipped egg is six bodies. Falling through a shallow pool its lower parts
// are out before its top is in; that is still one dip and one splash.
TEST_F(EggParticleTest, TheShippedEggSplashesOncePerDipHoweverItsPartsComeAndGo) {
    // Placed around x = 4, clear of the fixture's own water at the origin, so the egg meets this
    // pool only.
    engine::SceneObject* pool = zone("Water", {4.0f, 0.0f}, {2.0f, 0.15f});
    auto* shallow = pool->addComponent<EggParticle>();
    shallow->particleType = Enums::PARTICLE::YELLOW_SPLASH;
    engine::SceneObject* shipped = shippedEgg({4.0f, 0.45f});
    ASSERT_NE(shipped, nullptr);
    runSeconds(1.0f);
    // The top must be below the pool as well, otherwise the cleared flag checked below would say
    // nothing about the whole egg having left.
    ASSERT_LT(shipped->find("Top")->position().y, -0.5f) << "the egg fell through the pool";
    EXPECT_EQ(splashes(), 1);
    EXPECT_FALSE(shallow->isSplash) << "out of the water: the next dip splashes again";
}

} // namespace
