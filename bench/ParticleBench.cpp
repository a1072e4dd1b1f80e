/*
 * Times the two halves of the particle work apart, on the same scene: stepping the particles and
 * drawing them. Both benchmarks let tenSystemsOfFifty fill an engine they own and get back raw
 * pointers to the renderers in its scene. The stepping one calls the animation system directly
 * instead of running frames; the drawing one never steps, so every iteration draws the same
 * particles. The particle count goes out as a counter, to show the load that was really measured.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderContext.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Ten looping systems spread over the view, each keeping about fifty particles
// alive (fifty a second living a second), warmed up until they are full.
std::vector<engine::ParticleRenderer*> tenSystemsOfFifty(engine::Engine& e) {
    std::vector<engine::ParticleRenderer*> renderers;
    for (int i = 0; i < 10; ++i) {
        engine::SceneObject* o = e.scene().createObject("effect " + std::to_string(i));
        // Two columns at x = -2 and 2, five rows from y = -6 to 6: effect 7 gets x = 1 * 4 - 2 = 2
        // and y = 3 * 3 - 6 = 3.
        o->setPosition({static_cast<float>(i % 2) * 4.0f - 2.0f, static_cast<float>(i / 2) * 3.0f - 6.0f, 0});
        auto* p = o->addComponent<engine::ParticleSystem>();
        p->loop = true;
        p->duration = 1;
        p->rate = 50;
        p->lifetime = {1, 1};
        p->speed = {1, 3};
        p->size = {0.15f, 0.3f};
        p->gravity = {0, -4};
        p->shape = i % 3 == 0
                       ? engine::ParticleSystem::Shape::Circle
                       : (i % 3 == 1 ? engine::ParticleSystem::Shape::Square : engine::ParticleSystem::Shape::Spark);
        p->stretch = 0.05f;
        p->startColors = {engine::Color(1, 0.8f, 0.2f), engine::Color(0.3f, 0.6f, 1)};
        p->colorOverLife = {engine::Color(1, 1, 1, 1), engine::Color(1, 1, 1, 0)};
        p->sizeOverLife = {1, 0.4f};
        renderers.push_back(o->addComponent<engine::ParticleRenderer>());
    }
    // 45 frames are 1.5 s, longer than the one-second lifetime, so by then particles die as fast
    // as new ones come.
    for (int i = 0; i < 45; ++i) e.runFrame(engine::kTicksPerSecond / 30);
    return renderers;
}

// Every renderer passed in must share its object with a ParticleSystem, since the lookup is used
// unchecked.
std::size_t particlesOf(const std::vector<engine::ParticleRenderer*>& renderers) {
    std::size_t n = 0;
    for (auto* r : renderers) n += r->object().getComponent<engine::ParticleSystem>()->particleCount();
    return n;
}

void ParticleTenSystemsOfFiftyAdvance(benchmark::State& state) {
    engine::Engine e;
    const auto renderers = tenSystemsOfFifty(e);
    engine::AnimationSystem& system = e.system<engine::AnimationSystem>();
    for (auto _ : state) system.advance(kFrame, kFrame);
    state.counters["particles"] = static_cast<double>(particlesOf(renderers));
    state.SetLabel("10 particle systems of 50 particles advancing one 1/30 s frame");
}
BENCHMARK(ParticleTenSystemsOfFiftyAdvance)->Unit(benchmark::kMicrosecond);

void ParticleTenSystemsOfFiftyDraw(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    engine::Engine e;
    const auto renderers = tenSystemsOfFifty(e);
    engine::OffscreenTarget target(width, height);
    if (!target.valid()) {
        state.SkipWithError(target.error().c_str());
        return;
    }
    const engine::PixelRect picture{0, 0, static_cast<float>(width), static_cast<float>(height)};
    for (auto _ : state) {
        // Made anew for each pass, so its construction is part of the measured time.
        engine::RenderContext context(target.renderer(), target.textures(), picture, nullptr);
        for (auto* r : renderers) r->drawWorld(context);
    }
    state.counters["particles"] = static_cast<double>(particlesOf(renderers));
    state.SetLabel("10 particle systems of 50 particles drawn off-screen (software renderer)");
}
// The second size has four times the pixels of the first with the same particles, which separates
// the cost per pixel from the cost per particle.
BENCHMARK(ParticleTenSystemsOfFiftyDraw)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

} // namespace
