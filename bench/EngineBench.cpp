/*
 * Times small engine costs one at a time: a singleton read, an uncontended recursive lock, and
 * whole frames that resume routines or pass over idle components. Set-up stays ahead of the timed
 * loop, and the two frame benchmarks also run one untimed frame, so their loops start on a scene
 * that has already run.
 */
#include <benchmark/benchmark.h>

#include <mutex>

#include "foundation/SingletonComponent.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace {

class BenchManager : public SingletonComponent<BenchManager> {};
class Idle : public engine::Component {};

void SingletonInstanceRead(benchmark::State& state) {
    engine::Engine e;
    // Called once untimed, so whatever the first call does stays out of the measured reads.
    BenchManager::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(BenchManager::Instance());
}
BENCHMARK(SingletonInstanceRead);

void BareRecursiveLockUnlock(benchmark::State& state) {
    std::recursive_mutex m;
    for (auto _ : state) {
        m.lock();
        benchmark::ClobberMemory();
        m.unlock();
    }
}
BENCHMARK(BareRecursiveLockUnlock);

engine::Routine waitForever() {
    // Never returns, so each timed frame finds the same 10,000 routines waiting.
    for (;;) co_await engine::nextFrame();
}

void ResumeTenThousandWaitingRoutines(benchmark::State& state) {
    engine::Engine e;
    auto* host = e.scene().createObject("host")->addComponent<Idle>();
    for (int i = 0; i < 10000; ++i) host->startRoutine(waitForever());
    e.runFrame(0);
    for (auto _ : state) e.runFrame(0);
    state.SetLabel("one frame resuming 10,000 routines");
}
BENCHMARK(ResumeTenThousandWaitingRoutines)->Unit(benchmark::kMicrosecond);

void FrameOfThousandIdleComponents(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < 1000; ++i) e.scene().createObject("idle")->addComponent<Idle>();
    e.runFrame(0);
    for (auto _ : state) e.runFrame(engine::kTicksPerSecond / 30);
    state.SetLabel("one 1/30 s frame with 1,000 idle components");
}
BENCHMARK(FrameOfThousandIdleComponents)->Unit(benchmark::kMicrosecond);

} // namespace
