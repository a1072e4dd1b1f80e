#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/core/EngineSystem.h"
#include "platform/core/Guarded.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
std::atomic<std::uint64_t> g_nextRunId{1};
} // namespace

Engine::Engine() : routines_(time_), scene_(*this), runId_(g_nextRunId++) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    shutdown();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::currentOrNull() { return g_current; }

void Engine::addSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::removeSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::postAppPause(bool paused) { pendingPause_.push_back(paused); }

void Engine::record(std::string_view kind, const nlohmann::json& fields) {
    if (traceWriter_) traceWriter_(kind, fields);
}

void Engine::reportPauseBeforeLeaving() {
    if (appPaused_ || shutDown_) return;
    postAppPause(true);
    runFrame(0);
}

void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    Engine* saved = g_current;
    g_current = this;
    scene_.destroyAll();
    g_current = saved;
}

void Engine::deliverAppPause() {
    if (pendingPause_.empty()) return;
    auto events = std::move(pendingPause_);
    pendingPause_.clear();
    for (bool paused : events) {
        appPaused_ = paused;
        const auto& comps = scene_.components();
        for (std::size_t i = 0, n = comps.size(); i < n; ++i) {
            Component* c = scene_.components()[i];
            if (c->live_ && !c->destroyed_) runGuarded("app pause", [c, paused] { c->onApplicationPause(paused); });
        }
    }
}

void Engine::runStarts() {
    for (Component* c : scene_.takePendingStarts()) {
        if (c->started_ || !c->live_ || c->destroyed_) continue;
        c->started_ = true;
        runGuarded("start", [c] { c->start(); });
    }
}

void Engine::runFrame(Ticks realStep) {
    Engine* saved = g_current;
    g_current = this;
    if (realStep < 0) realStep = 0;

    time_.frame_ += 1;
    time_.frameRealTicks_ = realStep;
    time_.realTicks_ += realStep;
    publishedRealTicks_.store(time_.realTicks_, std::memory_order_relaxed);
    publishedFrame_.store(time_.frame_, std::memory_order_relaxed);
    Ticks gameStep = time_.held() ? 0
                     : time_.timeScale_ == 1.0f
                         ? realStep
                         : static_cast<Ticks>(std::llround(static_cast<double>(realStep) * time_.timeScale_));
    gameStep = std::min(gameStep, kMaxFrameGameTicks);
    time_.frameGameTicks_ = gameStep;
    time_.gameTicks_ += gameStep;
    const float gameDt = static_cast<float>(ticksToSeconds(gameStep));
    const float realDt = static_cast<float>(ticksToSeconds(realStep));

    // Systems may join while a phase runs them (the first tween of a run can be
    // made in a contact handler), so the phases walk the list by index.
    // 0. App pause and resume, then pending start steps.
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->beginFrame();
    deliverAppPause();
    runStarts();

    // 1. Physics steps.
    time_.physicsAccumulator_ += gameStep;
    while (time_.physicsAccumulator_ >= kPhysicsStepTicks) {
        time_.physicsAccumulator_ -= kPhysicsStepTicks;
        time_.stepsBegun_ += 1;
        time_.inPhysicsStep_ = true;
        const auto& comps = scene_.components();
        for (std::size_t i = 0, n = comps.size(); i < n; ++i) {
            Component* c = scene_.components()[i];
            if (c->started_ && c->live_ && !c->destroyed_) runGuarded("fixed update", [c] { c->fixedUpdate(); });
        }
        for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->stepPhysics(Time::fixedDeltaTime());
        routines_.resumePhysicsStepWaiters();
        time_.inPhysicsStep_ = false;
    }

    // 2. Input.
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->sampleInput();

    // 3. Per-frame updates.
    {
        const auto& comps = scene_.components();
        for (std::size_t i = 0, n = comps.size(); i < n; ++i) {
            Component* c = scene_.components()[i];
            if (c->started_ && c->live_ && !c->destroyed_) runGuarded("update", [c] { c->update(); });
        }
    }

    // 4. Routines waiting for the frame or for elapsed seconds.
    routines_.resumeFrameAndTimeWaiters();

    // 5. Tweens, animations, particles.
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->advance(gameDt, realDt);

    // 6. Late updates, deferred destruction, drawing.
    {
        const auto& comps = scene_.components();
        for (std::size_t i = 0, n = comps.size(); i < n; ++i) {
            Component* c = scene_.components()[i];
            if (c->started_ && c->live_ && !c->destroyed_) runGuarded("late update", [c] { c->lateUpdate(); });
        }
    }
    scene_.flushDestroyed();
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->draw();

    g_current = saved;
}

} // namespace engine
