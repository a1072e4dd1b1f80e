#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/TweenSystem.h"
#include "platform/core/Guarded.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/ScreenInput.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
std::atomic<std::uint64_t> g_nextRunId{1};
} // namespace

Engine::Engine() : routines_(time_), scene_(*this), runId_(g_nextRunId++) {
    // The engine's own rows of the system table.
    owned_[slotIndex(Input::kSlot)] = std::make_unique<Input>();
    owned_[slotIndex(ScreenInput::kSlot)] = std::make_unique<ScreenInput>(*this);
    owned_[slotIndex(TweenSystem::kSlot)] = std::make_unique<TweenSystem>();
    owned_[slotIndex(AnimationSystem::kSlot)] = std::make_unique<AnimationSystem>();
    owned_[slotIndex(RenderSystem::kSlot)] = std::make_unique<RenderSystem>(*this);
    for (const SystemRow& row : kSystemTable) {
        if ((row.owner == SystemOwner::Engine) != static_cast<bool>(owned_[slotIndex(row.slot)]))
            throw std::logic_error(std::string("system table: the engine does not make the system of row ") + row.name +
                                   " as the table says");
    }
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

void Engine::join(SystemSlot slot, EngineSystem& system) {
    if (systemRow(slot).owner != SystemOwner::Application)
        throw std::logic_error(std::string("the engine makes its own ") + systemRow(slot).name + " system");
    for (const auto& list : joined_) {
        if (std::find(list.begin(), list.end(), &system) != list.end()) return;
    }
    joined_[slotIndex(slot)].push_back(&system);
}

bool Engine::leave(EngineSystem& system) {
    for (auto& list : joined_) {
        auto it = std::find(list.begin(), list.end(), &system);
        if (it == list.end()) continue;
        // A phase may be walking the list: the place is emptied now and dropped after the frame.
        if (phaseDepth_ > 0) {
            *it = nullptr;
        } else {
            list.erase(it);
        }
        return true;
    }
    return false;
}

void Engine::dropLeftSystems() {
    for (auto& list : joined_) std::erase(list, nullptr);
}

template <class Turn>
void Engine::runPhase(FramePhase phase, Turn turn) {
    const PhaseSet bit = phaseBit(phase);
    ++phaseDepth_;
    for (const SystemRow& row : kSystemTable) {
        if ((row.phases & bit) == 0) continue;
        const std::size_t k = slotIndex(row.slot);
        if (owned_[k]) turn(*owned_[k]);
        // By index: a system may join while its phase runs.
        for (std::size_t i = 0; i < joined_[k].size(); ++i) {
            if (EngineSystem* s = joined_[k][i]) turn(*s);
        }
    }
    --phaseDepth_;
}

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
    for (auto& system : owned_)
        if (system) system->stop();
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

// The pass calls the components of the scene's list for the step. The list is
// the set of live components at the start of the pass: once a call changes the
// scene's structure (a component added, enabled, disabled or destroyed, an object
// activated or deactivated), the pass goes on over the scene's components in
// creation order from the place after the one just called, up to those that
// were there when the pass began, so a component enabled during the pass still
// takes its turn if it comes later and one made during the pass waits for the next.
template <class Call>
void Engine::runStep(Component::FrameStep step, const char* what, Call call) {
    const auto& list = scene_.stepComponents(step);
    const std::uint64_t version = scene_.structureVersion();
    const std::size_t count = scene_.components().size();
    for (std::size_t k = 0, n = list.size(); k < n; ++k) {
        Component* c = list[k].component;
        // Live and not destroyed: nothing changed since the list was made.
        if (c->started_) runGuarded(what, [c, &call] { call(c); });
        if (scene_.structureVersion() == version) continue;
        for (std::size_t i = list[k].index + 1; i < count && i < scene_.components().size(); ++i) {
            Component* later = scene_.components()[i];
            if ((later->frameSteps_ & step) && later->started_ && later->live_ && !later->destroyed_)
                runGuarded(what, [later, &call] { call(later); });
        }
        return;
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

    // The systems take their turns in the order of the system table (SystemTable.h).
    // 0. App pause and resume, then pending start steps.
    runPhase(FramePhase::Begin, [](EngineSystem& s) { s.beginFrame(); });
    deliverAppPause();
    runStarts();

    // 1. Physics steps.
    time_.physicsAccumulator_ += gameStep;
    while (time_.physicsAccumulator_ >= kPhysicsStepTicks) {
        time_.physicsAccumulator_ -= kPhysicsStepTicks;
        time_.stepsBegun_ += 1;
        time_.inPhysicsStep_ = true;
        runStep(Component::FixedUpdate, "fixed update", [](Component* c) { c->fixedUpdate(); });
        runPhase(FramePhase::Physics, [](EngineSystem& s) { s.stepPhysics(Time::fixedDeltaTime()); });
        routines_.resumePhysicsStepWaiters();
        time_.inPhysicsStep_ = false;
    }

    // 2. Input.
    runPhase(FramePhase::Input, [](EngineSystem& s) { s.sampleInput(); });

    // 3. Per-frame updates.
    runStep(Component::Update, "update", [](Component* c) { c->update(); });

    // 4. Routines waiting for the frame or for elapsed seconds.
    routines_.resumeFrameAndTimeWaiters();

    // 5. Tweens, animations, particles.
    runPhase(FramePhase::Advance, [gameDt, realDt](EngineSystem& s) { s.advance(gameDt, realDt); });

    // 6. Late updates, deferred destruction, drawing.
    runStep(Component::LateUpdate, "late update", [](Component* c) { c->lateUpdate(); });
    scene_.flushDestroyed();
    runPhase(FramePhase::Draw, [](EngineSystem& s) { s.draw(); });
    dropLeftSystems();

    g_current = saved;
}

} // namespace engine
