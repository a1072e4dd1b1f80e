// Particle systems: bursts and rates, lifetimes on game time, repeatable
// draws, motion, and drawing into an off-screen picture.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderContext.h"

using namespace testsupport;
using engine::ParticleSystem;
using engine::SceneObject;
using engine::Vec2;

namespace {

// Runs particle systems for a set number of frames and compares their particle counts, ages and
// positions with values worked out by hand. The fixture's helper builds a system that is already
// playing, so a test that then changes the seed or the speed of a burst calls play() again to
// start under the new settings. Frames advance game time, which the time scale stretches or stops.
// The last test skips the scene's own drawing and hands a renderer a context over a small
// off-screen target, then reads pixels back.
class ParticleSystemTest : public EngineTest {
protected:
    ParticleSystem* make(int burst, Vec2 lifetime, float rate = 0) {
        SceneObject* o = scene().createObject("effect");
        auto* p = o->addComponent<ParticleSystem>();
        p->burst = burst;
        p->rate = rate;
        p->lifetime = lifetime;
        p->speed = {1, 3};
        p->play();
        return p;
    }
};

struct LifeCase {
    const char* label;
    // At 1/30 s a frame a 0.5 s life ends on frame 15, so 14 frames still show it; at half speed
    // it ends on frame 30.
    float timeScale;
    int framesAlive; // frames after play during which the burst still shows
};

class ParticleBurstLifeTest : public ParticleSystemTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(ParticleBurstLifeTest, DiesAfterItsLifetimeOfGameTime) {
    const LifeCase c = GetParam();
    engine.time().setTimeScale(c.timeScale);
    ParticleSystem* p = make(12, {0.5f, 0.5f});
    p->duration = 0.2f; // the emission ends before the particles do
    runFrames(c.framesAlive);
    EXPECT_EQ(p->particleCount(), 12u) << c.label;
    runFrames(1);
    EXPECT_EQ(p->particleCount(), 0u) << c.label;
    EXPECT_FALSE(p->isAlive()) << c.label;
}

// The labels contain spaces, which test names do not allow, so the index names each case.
INSTANTIATE_TEST_SUITE_P(Scales, ParticleBurstLifeTest,
                         ::testing::Values(LifeCase{"normal time", 1.0f, 14}, LifeCase{"half speed", 0.5f, 29}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(ParticleSystemTest, StandsStillWhileTheTimeScaleIsZero) {
    ParticleSystem* p = make(8, {0.5f, 0.5f});
    runFrames(3);
    const auto before = p->particles();
    engine.time().setTimeScale(0);
    runFrames(60);
    ASSERT_EQ(p->particleCount(), 8u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(p->particles()[i].position, before[i].position);
        EXPECT_EQ(p->particles()[i].age, before[i].age);
    }
    // Three of the fifteen frames were used before the stop, so twelve more complete the 0.5 s
    // life.
    engine.time().setTimeScale(1);
    runFrames(12);
    EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, RateEmitsItsCountOverTheCycleAndLoopsStartNewBursts) {
    // A life of 5 s outlasts the test, so the count equals everything emitted so far.
    ParticleSystem* p = make(0, {5, 5}, 30);
    p->duration = 1;
    runFrames(15);
    EXPECT_NEAR(static_cast<double>(p->particleCount()), 15.0, 1.0);
    runFrames(45);
    // Two seconds have passed but the cycle lasts one, so the total stops at 30.
    EXPECT_EQ(p->particleCount(), 30u);
    EXPECT_FALSE(p->isEmitting());

    ParticleSystem* looping = make(5, {5, 5});
    looping->duration = 0.5f;
    looping->loop = true;
    runFrames(31); // cycles start at 0, 0.5 and 1.0 s
    EXPECT_EQ(looping->particleCount(), 15u);
    EXPECT_TRUE(looping->isEmitting());
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticlesAndTheGameRandomIsUntouched) {
    // Draws from a copy of the game's generator, which leaves the real one where it was; the last
    // line then expects the real one to give this same value.
    const float gameDraw = engine::Random(engine.random()).value();
    ParticleSystem* a = make(20, {0.5f, 1.5f});
    ParticleSystem* b = make(20, {0.5f, 1.5f});
    ParticleSystem* c = make(20, {0.5f, 1.5f});
    a->seed = b->seed = 7;
    c->seed = 8;
    a->play();
    b->play();
    c->play();
    runFrames(10);
    // The loop below indexes both lists by the first one's count, so a difference must end the
    // test here.
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (std::size_t i = 0; i < a->particleCount(); ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].life, b->particles()[i].life);
    }
    EXPECT_NE(a->particles()[0].position, c->particles()[0].position);
    EXPECT_EQ(engine.random().value(), gameDraw);
}

TEST_F(ParticleSystemTest, GravityPullsAndStopLetsParticlesLiveOut) {
    ParticleSystem* p = make(0, {2, 2}, 20);
    p->speed = {0, 0};
    p->gravity = {0, -10};
    p->duration = 2;
    runFrames(15);
    ASSERT_GT(p->particleCount(), 0u);
    const ParticleSystem::Particle first = p->particles().front();
    EXPECT_NEAR(first.position.y, -0.5f * 10 * first.age * first.age, 0.2f); // close to the free fall
    EXPECT_LT(first.velocity.y, 0);

    p->stop();
    // No particle reaches its 2 s life in the remaining frames and the cycle is still open, so
    // without the stop about ten more would appear.
    const std::size_t out = p->particleCount();
    runFrames(15);
    EXPECT_EQ(p->particleCount(), out); // no new ones, the old ones still fly
    p->stop(true);
    EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, LocalParticlesMoveWithTheirObjectWorldOnesStay) {
    ParticleSystem* world = make(1, {5, 5});
    ParticleSystem* local = make(1, {5, 5});
    local->worldSpace = false;
    world->speed = local->speed = {0, 0};
    // Plays again so that the single particle starts at zero speed, and only the object's move can
    // shift it.
    world->play();
    local->play();
    runFrames(1);
    world->object().setPosition({3, 0, 0});
    local->object().setPosition({3, 0, 0});
    runFrames(1);
    EXPECT_EQ(world->particles()[0].position, Vec2(0, 0));
    EXPECT_EQ(local->object().transformPoint(local->particles()[0].position), Vec2(3, 0));
}

TEST_F(ParticleSystemTest, DrawsItsParticlesInTheirColourAtTheirPlace) {
    engine::OffscreenTarget target(90, 160);
    ASSERT_TRUE(target.valid()) << target.error();
    SceneObject* o = scene().createObject("dot");
    o->setPosition({1, 2, 0});
    auto* p = o->addComponent<ParticleSystem>();
    p->burst = 1;
    p->speed = {0, 0};
    p->size = {1, 1};
    p->lifetime = {1, 1};
    p->startColors = {engine::Color(1, 0, 0, 1)};
    // The colour over life multiplies the start colour: red times white stays red, while a plain
    // replacement would show white and fail the blue check.
    p->colorOverLife = {engine::Color(1, 1, 1, 1), engine::Color(0, 0, 1, 1)};
    auto* r = o->addComponent<engine::ParticleRenderer>();
    runFrames(1);

    // The default view: 5 units above and below the origin, 90 × 160 pixels.
    engine::RenderContext context(target.renderer(), target.textures(), {0, 0, 90, 160}, nullptr);
    r->drawWorld(context);
    // Ten units over 160 pixels make 16 pixels a unit.
    const engine::Vec2 centre = context.worldToPixel({1, 2});
    const auto inside = target.pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_GT(inside.r, 230); // red start colour, barely moved along its life
    EXPECT_LT(inside.b, 30);
    EXPECT_EQ(target.pixel(static_cast<int>(centre.x) + 12, static_cast<int>(centre.y)).a, 0); // half a unit is 8 px
    EXPECT_EQ(target.pixel(5, 5).a, 0);
}

} // namespace
