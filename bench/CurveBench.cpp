// Cost curves of the engine: the same work at 1x, 10x and 100x, measured in
// alternating rounds (see CostCurve.h), so a cost that grows faster than the
// work shows as a ratio above 10. The bonus eggs' curve is in PlayBench.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CostCurve.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/assets/ResourceStore.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenInput.h"

namespace {

constexpr engine::Ticks kFrame = engine::kTicksPerSecond / 30;

class Idle : public engine::Component {};

// Asks whether input is blocked as often as a flipper does in its update.
class AsksForInput : public engine::Component {
public:
    void update() override {
        for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(engine::ScreenInput::blocked());
    }
};

// A frame of a scene with the game's eight screens (canvases), ten pieces that
// ask for the input every frame as flippers do, and `count` idle components.
double frameWithComponents(int count) {
    engine::Engine e;
    e.setHeadless(true);
    for (int i = 0; i < 8; ++i) {
        engine::SceneObject* screen = e.scene().createObject("Screen " + std::to_string(i));
        screen->addComponent<engine::Canvas>()->sortingOrder = i % 3;
        e.scene().createObject("Panel", screen)->addComponent<Idle>();
    }
    for (int i = 0; i < 10; ++i) e.scene().createObject("Flipper")->addComponent<AsksForInput>();
    for (int i = 0; i < count; ++i) e.scene().createObject("Piece")->addComponent<Idle>();
    e.runFrame(kFrame);
    return benchcurve::medianMicros(15, [&] { e.runFrame(kFrame); });
}

void CurveComponents(benchmark::State& state) {
    benchcurve::report(state, {1000, 10000, 100000}, 3, frameWithComponents);
    state.SetLabel("a frame with 1,000, 10,000 and 100,000 components, 8 canvases, 10 pieces reading input");
}
BENCHMARK(CurveComponents)->Unit(benchmark::kMillisecond)->Iterations(1);

engine::Routine waitForever() {
    for (;;) co_await engine::nextFrame();
}

double frameWithRoutines(int count) {
    engine::Engine e;
    auto* host = e.scene().createObject("host")->addComponent<Idle>();
    for (int i = 0; i < count; ++i) host->startRoutine(waitForever());
    e.runFrame(0);
    return benchcurve::medianMicros(15, [&] { e.runFrame(0); });
}

void CurveRoutines(benchmark::State& state) {
    benchcurve::report(state, {1000, 10000, 100000}, 3, frameWithRoutines);
    state.SetLabel("a frame resuming 1,000, 10,000 and 100,000 waiting routines");
}
BENCHMARK(CurveRoutines)->Unit(benchmark::kMillisecond)->Iterations(1);

engine::Routine waitOneFrame() { co_await engine::nextFrame(); }

// The frame in which `count` routines of one component, each waiting one frame,
// end (a manager's timers running out together).
double frameEndingRoutines(int count) {
    std::vector<double> times;
    for (int r = 0; r < 3; ++r) {
        engine::Engine e;
        auto* host = e.scene().createObject("host")->addComponent<Idle>();
        for (int i = 0; i < count; ++i) host->startRoutine(waitOneFrame());
        times.push_back(benchcurve::medianMicros(1, [&] { e.runFrame(0); }));
        if (host->routineCount() != 0) engine::Log::error("routines left");
    }
    return benchcurve::median(times);
}

void CurveEndingRoutines(benchmark::State& state) {
    benchcurve::report(state, {1000, 10000, 100000}, 3, frameEndingRoutines);
    state.SetLabel("a frame in which 1,000, 10,000 and 100,000 routines of one component end");
}
BENCHMARK(CurveEndingRoutines)->Unit(benchmark::kMillisecond)->Iterations(1);

// One 1/30 s step of ten looping systems keeping `count` particles alive in all.
double advanceParticles(int count) {
    engine::Engine e;
    for (int i = 0; i < 10; ++i) {
        auto* p = e.scene().createObject("effect")->addComponent<engine::ParticleSystem>();
        p->loop = true;
        p->duration = 1;
        p->rate = static_cast<float>(count) / 10.0f; // living one second each
        p->maxParticles = count;
        p->lifetime = {1, 1};
        p->speed = {1, 3};
        p->gravity = {0, -4};
        p->seed = i + 1;
    }
    for (int i = 0; i < 45; ++i) e.runFrame(kFrame);
    engine::AnimationSystem& system = e.system<engine::AnimationSystem>();
    return benchcurve::medianMicros(15, [&] { system.advance(1.0f / 30.0f, 1.0f / 30.0f); });
}

void CurveParticles(benchmark::State& state) {
    benchcurve::report(state, {500, 5000, 50000}, 3, advanceParticles);
    state.SetLabel("ten particle systems advancing 500, 5,000 and 50,000 particles one frame");
}
BENCHMARK(CurveParticles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Loading `count` stage-sized templates (42 objects each) from a fresh store.
class StageFiles {
public:
    explicit StageFiles(int count) {
        root_ = std::filesystem::temp_directory_path() /
                ("sunnyside-curve-stages-" + std::to_string(getpid()) + "-" + std::to_string(count));
        std::filesystem::create_directories(root_ / "Prefabs" / "Stage");
        for (int i = 1; i <= count; ++i) {
            nlohmann::json children = nlohmann::json::array();
            for (int g = 0; g < 6; ++g) {
                nlohmann::json pieces = nlohmann::json::array();
                for (int p = 0; p < 6; ++p) {
                    pieces.push_back({{"name", "Piece" + std::to_string(p)},
                                      {"position", {0.1 * p, 0.2 * g}},
                                      {"components", {{{"type", "BoxCollider"}, {"size", {1, 0.2}}}}}});
                }
                children.push_back({{"name", "Group" + std::to_string(g)}, {"children", pieces}});
            }
            const nlohmann::json stage = {{"name", "Stage" + std::to_string(i)}, {"children", children}};
            std::ofstream(root_ / "Prefabs" / "Stage" / ("Stage" + std::to_string(i) + ".json")) << stage.dump(1);
        }
    }
    ~StageFiles() { std::filesystem::remove_all(root_); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The stage files of one size, written once.
const StageFiles& stageFilesOf(int count) {
    static std::map<int, std::unique_ptr<StageFiles>> files;
    auto& made = files[count];
    if (!made) made = std::make_unique<StageFiles>(count);
    return *made;
}

// Loading `count` stage templates into a fresh store, and taking that store down
// again, each a median of three, in microseconds. The teardown is timed apart:
// it walks every object the loading made, long after it was made, so it shows the
// cache more than the loading does.
struct StoreTimes {
    double load = 0;
    double teardown = 0;
};
StoreTimes loadAndDropStageTemplates(int count) {
    const StageFiles& made = stageFilesOf(count);
    engine::Engine e;
    std::vector<double> loads, teardowns;
    for (int r = 0; r < 3; ++r) {
        const auto begin = std::chrono::steady_clock::now();
        auto store = std::make_unique<engine::ResourceStore>(e, made.root());
        for (int i = 1; i <= count; ++i) {
            if (!store->findTemplate("Prefabs/Stage/Stage" + std::to_string(i))) engine::Log::error("stage missing");
        }
        const auto loaded = std::chrono::steady_clock::now();
        store.reset();
        const auto dropped = std::chrono::steady_clock::now();
        loads.push_back(std::chrono::duration<double, std::micro>(loaded - begin).count());
        teardowns.push_back(std::chrono::duration<double, std::micro>(dropped - loaded).count());
    }
    return {benchcurve::median(loads), benchcurve::median(teardowns)};
}

void CurveStageTemplates(benchmark::State& state) {
    benchcurve::report(state, {3, 30, 300}, 3, [](int count) { return loadAndDropStageTemplates(count).load; });
    state.SetLabel("loading 3, 30 and 300 stage templates of 43 objects into a fresh store");
}
BENCHMARK(CurveStageTemplates)->Unit(benchmark::kMillisecond)->Iterations(1);

void CurveStageStoreTeardown(benchmark::State& state) {
    benchcurve::report(state, {3, 30, 300}, 3, [](int count) { return loadAndDropStageTemplates(count).teardown; });
    state.SetLabel("taking down a store holding 3, 30 and 300 stage templates of 43 objects");
}
BENCHMARK(CurveStageStoreTeardown)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
