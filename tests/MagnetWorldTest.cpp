// The magnet worlds' force law, measured on a real body: the velocity a magnet's
// body gains in one physics step is the force the solver applied.

#include <string>
#include <vector>

#include "PlayfieldFixture.h"
#include "platform/core/Time.h"
#include "playfield/Magnet.h"
#include "playfield/MagnetWorld.h"

using testsupport::PlayfieldTest;

namespace {

using Pole = Magnet::Pole;
using engine::Vec2;

constexpr float kEggStrength = 10.0f;
constexpr float kStep = engine::Time::fixedDeltaTime();

// Gives each test a probe body in place of the egg. A test lists magnets with play(), runs one
// step with forceOfOneStep() and compares the result with pull(), which restates the expected law
// independently of the playfield code.
class MagnetWorldTest : public PlayfieldTest {
protected:
    MagnetWorld* world = nullptr;
    engine::SceneObject* probe = nullptr;
    engine::Rigidbody* body = nullptr;
    Magnet* eggMagnet = nullptr;
    engine::SceneObject* stageRoot = nullptr;

    void SetUp() override {
        PlayfieldTest::SetUp();
        world = scene().createObject("MagnetWorld")->addComponent<MagnetWorld>();
        // A weightless body of mass 1 carrying one magnet at its centre, as the egg does.
        probe = scene().createObject("Probe");
        body = probe->addComponent<engine::Rigidbody>();
        // Without gravity, whatever velocity the body gains in the step comes from the magnets
        // alone.
        body->setGravityScale(0.0f);
        body->setMass(1.0f);
        probe->addComponent<engine::CircleCollider>(0.3f);
        eggMagnet = magnetAt(probe, Pole::North, {0, 0}, kEggStrength);
        // The tag and the body reference are both needed for a magnet to be moved; MagnetMoverTest
        // takes them away one at a time.
        eggMagnet->object().setTag("Player");
        eggMagnet->RigidBody = body->ref<engine::Rigidbody>();
        stageRoot = sm->stage[0].get();
    }

    Magnet* magnetAt(engine::SceneObject* parent, Pole pole, Vec2 at, float strength) {
        engine::SceneObject* o = scene().createObject("Magnet", parent);
        o->setPosition(at);
        auto* m = o->addComponent<Magnet>();
        m->MagneticPole = pole;
        m->MagnetForce = strength;
        return m;
    }
    Magnet* source(Pole pole, Vec2 at, float strength = kEggStrength) {
        return magnetAt(stageRoot, pole, at, strength);
    }

    // Replaces the playfield's list and sets the count to match. The order is kept, and it
    // matters, because contributions are averaged as the list is walked.
    void play(std::vector<Magnet*> list) {
        gm->magnets.clear();
        for (Magnet* m : list) gm->magnets.push_back(m->ref<Magnet>());
        gm->magnetLength = static_cast<int>(gm->magnets.size());
    }

    // Runs one frame of exactly one physics step; the force that moved the body.
    Vec2 forceOfOneStep() {
        runFrames(1, engine::kPhysicsStepTicks);
        // Force is mass times velocity gained over the step time. This holds only for a body that
        // was at rest before the step, so a test should measure once.
        return body->velocity() * (body->mass() / kStep);
    }

    // One source's contribution as the law weighs it: strengths once in the pair
    // force and once as the weight, along the line toward the source.
    static Vec2 pull(float q1, float q2, Vec2 toward, bool attract, float permeability = 0.05f) {
        // The product of the strengths enters twice. For 10 and 20 that is 0.05 x 200 / 125.66371
        // x 200, about 15.9, four times the 3.98 of two magnets of strength 10. The distance plays
        // no part, as only the direction of the offset is used.
        const float s = permeability * q1 * q2 / 125.66371f * (q1 * q2);
        return toward.normalized() * (attract ? s : -s);
    }
};

void expectForce(Vec2 actual, Vec2 expected, const std::string& what) {
    // The allowance grows with the force: 1e-4 when nothing is expected, about 5e-4 for a force of
    // 4.
    const float tolerance = 1e-4f * (1.0f + expected.length());
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// ---- one source -------------------------------------------------------------

struct PairCase {
    const char* name;
    Pole eggPole;
    Pole sourcePole;
    Vec2 offset; // where the source sits, from the egg's magnet
};

class MagnetPairTest : public MagnetWorldTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(MagnetPairTest, OppositePolesAttractAndEqualPolesRepelWithTheSameStrengthAtAnyDistance) {
    const PairCase& c = GetParam();
    eggMagnet->MagneticPole = c.eggPole;
    // The egg's magnet sits at the origin, so the offset serves as the source's position too. The
    // cases lie 1, 8, 1 and 10 units away and must all give the same strength.
    play({eggMagnet, source(c.sourcePole, c.offset)});

    const Vec2 f = forceOfOneStep();

    const bool attract = c.eggPole != c.sourcePole;
    expectForce(f, pull(kEggStrength, kEggStrength, c.offset, attract), c.name);
    // 0.05 x 10^2 x 10^2 / 125.66371, whatever the distance.
    EXPECT_NEAR(f.length(), 3.9788735f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Poles, MagnetPairTest,
                         ::testing::Values(PairCase{"attractNear", Pole::North, Pole::South, {1.0f, 0.0f}},
                                           PairCase{"attractFar", Pole::South, Pole::North, {0.0f, -8.0f}},
                                           PairCase{"repelNear", Pole::South, Pole::South, {0.6f, 0.8f}},
                                           PairCase{"repelFar", Pole::North, Pole::North, {-6.0f, 8.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- which sources count ----------------------------------------------------

struct SourceCase {
    const char* name;
    float strength;
    bool active;
    bool acts;
};

class MagnetSourceTest : public MagnetWorldTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(MagnetSourceTest, WeakAndSwitchedOffSourcesExertNothing) {
    const SourceCase& c = GetParam();
    // The limit of 5 is inclusive: 4.99 exerts nothing, while 5.0 gives 0.05 x 50 / 125.66371 x
    // 50, about 0.99. The switched-off source is far above the limit, so only its switch can
    // silence it.
    Magnet* s = source(Pole::South, {2.0f, 0.0f}, c.strength);
    s->isMagnetActive = c.active;
    play({eggMagnet, s});

    const Vec2 f = forceOfOneStep();

    expectForce(f, c.acts ? pull(kEggStrength, c.strength, {1, 0}, true) : Vec2{}, c.name);
    // Guards against a pull() that came out as zero, which would let the comparison above pass for
    // a source that does nothing.
    if (c.acts) {
        EXPECT_GT(f.x, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, MagnetSourceTest,
                         ::testing::Values(SourceCase{"justBelowFive", 4.99f, true, false},
                                           SourceCase{"exactlyFive", 5.0f, true, true},
                                           SourceCase{"switchedOff", 20.0f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- several sources --------------------------------------------------------

class MagnetSumTest : public MagnetWorldTest, public ::testing::WithParamInterface<int> {};

// With a = (3.98, 0) and b = (0, -3.98), the running value after two sources is (1.99, -1.99).
// Adding d = (-15.92, 0) and dividing by 3 gives about (-4.64, -0.66). Earlier sources are thus
// divided more often than later ones.
TEST_P(MagnetSumTest, EachContributionIsAddedAndThenDividedByTheCountSoFar) {
    const Vec2 toA{1.0f, 0.0f}, toB{0.0f, 5.0f}, toD{-2.0f, 0.0f};
    std::vector<Magnet*> list{eggMagnet, source(Pole::South, toA), source(Pole::North, toB)};
    if (GetParam() == 3) list.push_back(source(Pole::South, toD, 20.0f));
    play(list);
    const Vec2 a = pull(kEggStrength, 10.0f, toA, true);
    const Vec2 b = pull(kEggStrength, 10.0f, toB, false);
    const Vec2 d = pull(kEggStrength, 20.0f, toD, true);

    const Vec2 f = forceOfOneStep();

    if (GetParam() == 2) {
        expectForce(f, (a + b) / 2.0f, "two sources");
    } else {
        expectForce(f, ((a + b) / 2.0f + d) / 3.0f, "three sources");
        // The plain mean would be about (-3.98, -1.33), some 0.94 away from the real force, so the
        // margin of 0.5 tells the two rules apart.
        EXPECT_GT((f - (a + b + d) / 3.0f).length(), 0.5f) << "the plain mean of the three is not the force";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, MagnetSumTest, ::testing::Values(2, 3));

TEST_F(MagnetWorldTest, ASourceOnTheMagnetItselfAddsNothingButStillCounts) {
    // At zero distance there is no direction to pull in, so the contribution must be zero rather
    // than a division by zero. It still raises the count to 2, which halves the other source's
    // 3.98 to 1.99.
    Magnet* onTop = source(Pole::South, {0.0f, 0.0f});
    Magnet* other = source(Pole::South, {0.0f, 3.0f});
    play({eggMagnet, onTop, other});

    expectForce(forceOfOneStep(), pull(kEggStrength, 10.0f, {0, 1}, true) / 2.0f, "zero vector, then halved");
}

TEST_F(MagnetWorldTest, AForceLongerThanTheLimitIsCutToTheLimitInTheSameDirection) {
    // The uncut force would be about 3.98. Cut to 1.5 along (3, 4) / 5 it becomes (0.9, 1.2).
    world->MaxForce = 1.5f;
    play({eggMagnet, source(Pole::South, {3.0f, 4.0f})});

    const Vec2 f = forceOfOneStep();

    EXPECT_NEAR(f.length(), 1.5f, 1e-4f);
    expectForce(f, Vec2{0.6f, 0.8f} * 1.5f, "direction kept");
}

// ---- which magnets move ------------------------------------------------------

TEST_F(MagnetWorldTest, MagnetsOfOneBodyAndEntriesBeyondTheCountNeverAct) {
    // A second magnet on the same body, and a strong source appended after the count.
    Magnet* sameBody = magnetAt(probe, Pole::South, {1.0f, 0.0f}, 50.0f);
    // By the law a source of strength 50 would pull with about 99, so either of the two strong
    // magnets would show clearly if it counted.
    Magnet* late = source(Pole::South, {0.0f, 2.0f}, 50.0f);
    play({eggMagnet, sameBody});
    // Added behind play()'s back, so the list has three entries while the count stays at 2.
    gm->magnets.push_back(late->ref<Magnet>());

    expectForce(forceOfOneStep(), {0, 0}, "nothing pulls the body");
}

struct MoverCase {
    const char* name;
    const char* tag;
    bool active;
    bool hasBody;
    bool moved;
};

class MagnetMoverTest : public MagnetWorldTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(MagnetMoverTest, OnlyTheEggsActiveMagnetsWithABodyAreMoved) {
    const MoverCase& c = GetParam();
    eggMagnet->object().setTag(c.tag);
    eggMagnet->isMagnetActive = c.active;
    // Only the magnet loses its reference. The probe's body still exists and is still the one
    // measured, so a force reaching it some other way would be noticed.
    if (!c.hasBody) eggMagnet->RigidBody = {};
    play({eggMagnet, source(Pole::South, {1.0f, 0.0f})});

    // A moved body feels about 3.98 and an unmoved one 0, so the threshold of 1 separates them
    // without depending on the exact law.
    EXPECT_EQ(forceOfOneStep().x > 1.0f, c.moved);
}

INSTANTIATE_TEST_SUITE_P(Movers, MagnetMoverTest,
                         ::testing::Values(MoverCase{"eggMagnet", "Player", true, true, true},
                                           MoverCase{"otherTag", "Untagged", true, true, false},
                                           MoverCase{"switchedOff", "Player", false, true, false},
                                           MoverCase{"noBody", "Player", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MagnetWorldTest, AnOffCentreMagnetTurnsTheEgg) {
    // Magnet and source are both at height 0.5, so the pull is purely horizontal and acts half a
    // unit above the body's centre. The turning moment is about -0.5 x 3.98 = -2, negative meaning
    // clockwise. A force applied at the centre would give no turn at all.
    eggMagnet->object().setLocalPosition({0.0f, 0.5f, 0.0f});
    play({eggMagnet, source(Pole::South, {3.0f, 0.5f})});

    const Vec2 f = forceOfOneStep();

    EXPECT_GT(f.x, 1.0f);
    // A push to the right above the centre turns the body clockwise.
    EXPECT_LT(body->angularVelocity(), -1.0f);
}

} // namespace
