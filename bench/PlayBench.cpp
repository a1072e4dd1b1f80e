// One frame of play in the real scene: the game started headless from the
// resource store as it ships, over the live first stage, with 60
// bonus eggs in flight. Eggs that fall out of the frame are thrown in again from
// the top, so every measured frame has all 60 falling, bouncing and touching.
// Measured with and without drawing the frame off-screen at 540 x 960, and as a
// cost curve: a frame with 6, 60 and 600 eggs in flight.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CostCurve.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteSource.h"
#include "platform/sdk/LocalServices.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "resources/ResourceManager.h"

namespace {

constexpr int kEggs = 60;
constexpr engine::Ticks kFrame = engine::kTicksPerSecond / 30;

struct Game {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "sunnyside-play-bench";
    std::unique_ptr<engine::SettingsStore> settings = engine::SettingsStore::openInMemory();
    engine::Engine engine;
    engine::PhysicsWorld physics{engine};
    std::unique_ptr<engine::ResourceStore> store;
    std::unique_ptr<engine::LocalServices> services;
    std::vector<engine::SceneObject*> eggs;
    bool ready = false;
    std::string problem = "the scene template is missing";

    Game(bool draw, int count) {
        engine::Log::setStderrEnabled(getenv("SUNNYSIDE_BENCH_LOG") != nullptr);
        engine.setHeadless(true);
        engine.random().seed(7);
        engine::setSettings(settings.get());
        store = std::make_unique<engine::ResourceStore>(engine, SUNNYSIDE_BUILD_ASSETS);
        engine::ResourceStore::setCurrent(store.get());
        services = std::make_unique<engine::LocalServices>(engine, *settings,
                                                           engine::LocalServices::Config{data, {}, {}, 7, true});
        engine.system<engine::Input>().setScreenSize(540, 960);
        if (draw) {
            std::string error;
            if (!engine.system<engine::RenderSystem>().useOffscreen(540, 960, error)) {
                problem = error;
                return;
            }
            engine.system<engine::RenderSystem>().setDrawEveryFrame(true);
        }
        engine::Template* scene = store->findTemplate("Scenes/Main");
        if (!scene) return;
        scene->instantiate(nullptr, true);
        problem = "the play field was never loaded";
        // The start-up chain ends with the play-field pieces; the menu comes 0.9 s later.
        for (int i = 0; i < 600 && !ResourceManager::Instance()->egg; ++i) engine.runFrame(kFrame);
        for (int i = 0; i < 45; ++i) engine.runFrame(kFrame);
        if (!ResourceManager::Instance()->egg) return;
        problem = "the bonus egg pool gave too few eggs";
        ResourceManager* rm = ResourceManager::Instance();
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* egg = rm->SpawnEgg(spot(i), 0.0f);
            if (egg) eggs.push_back(egg);
        }
        ready = eggs.size() == static_cast<std::size_t>(count);
    }

    ~Game() {
        engine.shutdown();
        services.reset();
        engine::ResourceStore::setCurrent(nullptr);
        store.reset();
        engine::setSettings(nullptr);
        std::filesystem::remove_all(data);
    }

    static engine::Vec2 spot(int i) {
        return {-4.0f + 0.8f * static_cast<float>(i % 11), 3.0f + 0.9f * static_cast<float>(i / 11)};
    }

    void rethrowFallen() {
        for (std::size_t i = 0; i < eggs.size(); ++i) {
            engine::SceneObject* egg = eggs[i];
            if (egg->position().y > -8.0f && egg->activeSelf()) continue;
            egg->setActive(true);
            egg->setPosition({spot(static_cast<int>(i)).x, 8.0f, 0.0f});
            if (auto* body = egg->getComponent<engine::Rigidbody>()) body->setVelocity({0, 0});
        }
    }
};

void run(benchmark::State& state, bool draw) {
    Game game(draw, kEggs);
    if (!game.ready) {
        state.SkipWithError(game.problem.c_str());
        return;
    }
    for (int i = 0; i < 20; ++i) game.engine.runFrame(kFrame); // eggs in flight
    for (auto _ : state) {
        game.engine.runFrame(kFrame);
        state.PauseTiming();
        game.rethrowFallen();
        state.ResumeTiming();
    }
    state.counters["eggs"] = static_cast<double>(game.eggs.size());
}

void PlayFrameWith60BonusEggs(benchmark::State& state) { run(state, false); }
void PlayFrameWith60BonusEggsDrawn(benchmark::State& state) { run(state, true); }

BENCHMARK(PlayFrameWith60BonusEggs)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayFrameWith60BonusEggsDrawn)->Unit(benchmark::kMicrosecond);

// The game's start-up headless, in-process: from the scene template to the
// play field's pieces loaded and the menu over the live first stage (the
// process's own start is measured by the whole-process benchmark).
void StartUpHeadlessInProcess(benchmark::State& state) {
    for (auto _ : state) {
        auto game = std::make_unique<Game>(false, 0);
        state.PauseTiming(); // tearing the game down is not start-up
        if (!game->ready) state.SkipWithError(game->problem.c_str());
        game.reset();
        engine::SpriteSource::clearAll(); // each start reads its pictures afresh, as a new process does
        state.ResumeTiming();
    }
}
BENCHMARK(StartUpHeadlessInProcess)->Unit(benchmark::kMillisecond);

// The median frame with `count` eggs in flight, in microseconds.
double frameWithEggs(int count) {
    Game game(false, count);
    if (!game.ready) return 0;
    for (int i = 0; i < 10; ++i) game.engine.runFrame(kFrame);
    std::vector<double> frames;
    double total = 0;
    while (frames.size() < 5 || (total < 3e5 && frames.size() < 60)) {
        frames.push_back(benchcurve::medianMicros(1, [&] { game.engine.runFrame(kFrame); }));
        total += frames.back();
        game.rethrowFallen();
    }
    return benchcurve::median(std::move(frames));
}

void CurveBonusEggsInFlight(benchmark::State& state) {
    benchcurve::report(state, {6, 60, 600}, 3, frameWithEggs);
    state.SetLabel("a play frame with 6, 60 and 600 bonus eggs in flight");
}
BENCHMARK(CurveBonusEggsInFlight)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
