// One frame of play in the real scene: the game started headless from the
// resource store as it ships, over the live first stage, with 60
// bonus eggs in flight. Eggs that fall out of the frame are thrown in again from
// the top, so every measured frame has all 60 falling, bouncing and touching.
// Measured with and without drawing the frame off-screen at 540 x 960, and as a
// cost curve: a frame with 6, 60 and 600 eggs in flight through the bonus
// stage's field.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "CostCurve.h"
#include "flow/StageBonus.h"
#include "flow/StageManager.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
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
    // A folder of this process's own: two benchmark runs at once must not share one.
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("sunnyside-play-bench-" + std::to_string(getpid()));
    std::unique_ptr<engine::SettingsStore> settings = engine::SettingsStore::openInMemory();
    engine::Engine engine;
    // As in a headless run of the game: sounds play on the clock, silently.
    engine::AudioSystem audio{engine, engine::AudioSystem::Output::Silent};
    engine::PhysicsWorld physics{engine};
    std::unique_ptr<engine::ResourceStore> store;
    std::unique_ptr<engine::LocalServices> services;
    std::vector<engine::SceneObject*> eggs;
    int count_ = 0;
    bool spread_ = false;
    bool ready = false;
    std::string problem = "the scene template is missing";

    // `bonusField`: the eggs fall through the bonus stage's field (its buckets and
    // flippers, the player's egg and the first stage put away) instead of the
    // first stage's, without its hands.
    // `directStage`: started on that stage at once, as --stage does (no menu).
    // `spread`: the last, short row of eggs spans the field's width as the full
    // rows do, instead of starting at its left end.
    Game(bool draw, int count, bool bonusField = false, int directStage = 0, bool spread = false)
        : count_(count), spread_(spread) {
        engine::Log::setStderrEnabled(getenv("SUNNYSIDE_BENCH_LOG") != nullptr);
        engine.setHeadless(true);
        engine.setDirectStage(directStage);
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
        ResourceManager* rm = ResourceManager::Instance();
        if (bonusField) {
            problem = "the bonus stage was never made";
            StageManager* sm = StageManager::Instance();
            if (!sm || !sm->bonusStage) return;
            sm->DespawnStage();
            if (engine::SceneObject* egg = rm->egg.get()) egg->setActive(false);
            sm->bonusStage->setActive(true);
            for (int i = 0; i < 15; ++i) engine.runFrame(kFrame);
        }
        problem = "the bonus egg pool gave too few eggs";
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

    // Rows of 11 eggs, 0.8 apart, from x = -4 to 4.
    engine::Vec2 spot(int i) const {
        const int row = i / 11, inRow = count_ - row * 11;
        float x = -4.0f + 0.8f * static_cast<float>(i % 11);
        if (spread_ && inRow > 1 && inRow < 11)
            x = -4.0f + 8.0f * static_cast<float>(i % 11) / static_cast<float>(inRow - 1);
        return {x, 3.0f + 0.9f * static_cast<float>(row)};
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

// The measured frames of the play benchmarks go through here alone, so a
// profiler can select exactly them
// (valgrind --tool=callgrind --toggle-collect='*playMeasuredFrame*').
[[gnu::noinline]] void playMeasuredFrame(Game& game) { game.engine.runFrame(kFrame); }

// A frame of play on the first stage started at once (as --stage 1 does), no
// bonus eggs: the player drops the egg as the stage's kept script does, and the
// frames of its fall, its bounces, its rolling and the win (about 3.9 s after
// the drop) are measured; after 4 s of play the game is made again.
// x_real_time: game seconds played per second of frames.
struct FirstStagePlay {
    std::unique_ptr<Game> game;
    int played = 0;

    bool restart() {
        game.reset();
        game = std::make_unique<Game>(false, 0, false, 1);
        if (!game->ready) return false;
        auto script = engine::InputScript::parseText("0 down 0.50 0.30\n0 up\n", "bench");
        if (!script.ok() || script.events.size() != 2) return false;
        auto& input = game->engine.system<engine::Input>();
        input.pushScriptEvent(script.events[0]);
        for (int i = 0; i < 4; ++i) game->engine.runFrame(kFrame);
        input.pushScriptEvent(script.events[1]);
        game->engine.runFrame(kFrame);
        played = 0;
        return true;
    }
};

void PlayFrameFirstStage(benchmark::State& state) {
    FirstStagePlay play;
    if (!play.restart()) {
        state.SkipWithError(play.game ? play.game->problem.c_str() : "no game");
        return;
    }
    for (auto _ : state) {
        playMeasuredFrame(*play.game);
        if (++play.played < 120) continue;
        state.PauseTiming();
        if (!play.restart()) state.SkipWithError("the first stage could not be played again");
        state.ResumeTiming();
    }
    state.counters["x_real_time"] =
        benchmark::Counter(engine::ticksToSeconds(kFrame), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PlayFrameFirstStage)->Unit(benchmark::kMicrosecond);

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

// What the measured frames with N eggs held besides their time: the time spent
// inside the simulation's own step (the floor under the frame: its growth with
// the eggs is the simulation's, not the engine's), the pairs of
// colliders touching (the physics work grows with them, and more than ten times
// the eggs crowd the picture more than ten times), the share of physics steps
// that ran the sweep against fixed shapes, and the eggs caught in the bucket per
// frame (each catch shows two effects, work that is not the eggs' flight: the
// stage shows one of its two buckets, and the 6 eggs' row never reaches the one
// shown here).
struct EggFrames {
    std::vector<double> touching;
    std::vector<double> swept;
    std::vector<double> caught;
    // Per round: the median frame's time inside the simulation's own step (us).
    std::vector<double> simulation;
};

int caughtSoFar() {
    StageManager* sm = StageManager::Instance();
    return sm && sm->bonusStageData ? sm->bonusStageData->caught : 0;
}
std::map<int, EggFrames> eggFrames;

// The median frame with `count` eggs in flight, in microseconds.
double frameWithEggs(int count, bool spread) {
    Game game(false, count, true, 0, spread);
    if (!game.ready) return 0;
    for (int i = 0; i < 10; ++i) game.engine.runFrame(kFrame);
    game.physics.timeSimulation(true);
    std::vector<double> frames, simulation;
    double total = 0;
    const std::uint64_t steps = game.physics.stepCount(), swept = game.physics.sweptStepCount();
    const int caught = caughtSoFar();
    EggFrames& seen = eggFrames[count];
    while (frames.size() < 5 || (total < 3e5 && frames.size() < 60)) {
        const double before = game.physics.simulationSeconds();
        frames.push_back(benchcurve::medianMicros(1, [&] { game.engine.runFrame(kFrame); }));
        simulation.push_back((game.physics.simulationSeconds() - before) * 1e6);
        total += frames.back();
        seen.touching.push_back(static_cast<double>(game.physics.contactCount()));
        game.rethrowFallen();
    }
    const std::uint64_t stepped = game.physics.stepCount() - steps;
    if (stepped > 0) {
        seen.swept.push_back(static_cast<double>(game.physics.sweptStepCount() - swept) / static_cast<double>(stepped));
    }
    seen.caught.push_back(static_cast<double>(caughtSoFar() - caught) / static_cast<double>(frames.size()));
    seen.simulation.push_back(benchcurve::median(std::move(simulation)));
    return benchcurve::median(std::move(frames));
}

// Nine rounds: the 6-egg frame is a few microseconds, and with three rounds the
// ratios moved by more than a unit from one run to the next.
void eggCurve(benchmark::State& state, bool spread) {
    eggFrames.clear();
    benchcurve::report(state, {6, 60, 600}, 9, [spread](int count) { return frameWithEggs(count, spread); });
    for (auto& [count, seen] : eggFrames) {
        state.counters["touching@" + std::to_string(count)] = benchcurve::median(seen.touching);
        state.counters["swept@" + std::to_string(count)] = benchcurve::median(seen.swept);
        state.counters["caught@" + std::to_string(count)] = benchcurve::median(seen.caught);
        state.counters["simulation_us@" + std::to_string(count)] = benchcurve::median(seen.simulation);
    }
    // The simulation's own growth, round by round as the frame's ratios are.
    for (auto it = eggFrames.begin(); std::next(it) != eggFrames.end(); ++it) {
        const auto& [count, seen] = *std::next(it);
        const EggFrames& before = it->second;
        std::vector<double> ratios;
        for (std::size_t r = 0; r < seen.simulation.size() && r < before.simulation.size(); ++r) {
            if (before.simulation[r] > 0) ratios.push_back(seen.simulation[r] / before.simulation[r]);
        }
        state.counters["simulation_x" + std::to_string(count) + "/" + std::to_string(it->first)] =
            benchcurve::median(std::move(ratios));
    }
}

void CurveBonusEggsInFlight(benchmark::State& state) {
    eggCurve(state, false);
    state.SetLabel("a play frame in the bonus stage's field with 6, 60 and 600 bonus eggs in flight");
}
BENCHMARK(CurveBonusEggsInFlight)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same curve with every row of eggs across the whole field, the short last
// row too: the 6 eggs then reach the bucket shown and are caught about as often
// per egg as the 60 and 600 are, so each size pays its share of the catches'
// effects and the ratios show the eggs' own cost.
void CurveBonusEggsAcrossTheField(benchmark::State& state) {
    eggCurve(state, true);
    state.SetLabel("the bonus-egg curve with every row across the field (catches at every size)");
}
BENCHMARK(CurveBonusEggsAcrossTheField)->Unit(benchmark::kMillisecond)->Iterations(1);

// One size of that curve on its own, for a profile of what a frame with N eggs
// spends: the same frames (from the 11th to the 70th after the eggs were
// thrown), the game made again for every 60, so the eggs are in flight as in the
// curve rather than resting in the buckets. The frames are played by
// playMeasuredFrame alone, which a profiler can select.

void PlayFrameInBonusField(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool spread = state.range(1) != 0;
    std::unique_ptr<Game> game;
    int played = 60;
    std::vector<double> touching;
    for (auto _ : state) {
        if (played == 60) {
            state.PauseTiming();
            game.reset();
            game = std::make_unique<Game>(false, count, true, 0, spread);
            if (!game->ready) {
                state.SkipWithError(game->problem.c_str());
                break;
            }
            for (int i = 0; i < 10; ++i) game->engine.runFrame(kFrame);
            played = 0;
            state.ResumeTiming();
        }
        playMeasuredFrame(*game);
        ++played;
        state.PauseTiming();
        touching.push_back(static_cast<double>(game->physics.contactCount()));
        game->rethrowFallen();
        state.ResumeTiming();
    }
    state.counters["touching"] = benchcurve::median(std::move(touching));
}
// The second argument 1: every row across the field, as CurveBonusEggsAcrossTheField.
BENCHMARK(PlayFrameInBonusField)
    ->Args({0, 0})
    ->Args({6, 0})
    ->Args({60, 0})
    ->Args({600, 0})
    ->Args({6, 1})
    ->Args({60, 1})
    ->Args({600, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

} // namespace
