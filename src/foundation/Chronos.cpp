/*
 * Runs delayed callbacks as routines on one shared host object. startWait has CheckInit create the
 * host on first use, and the routine waits, marks the run as initialised and calls the callback.
 */
#include "foundation/Chronos.h"

#include "foundation/QAV.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Quillmoss {

namespace {

// All arguments are taken by value, so the callback lives in the routine while it waits.
engine::Routine waitThenCall(Chronos* host, double delay, bool realtime, std::function<void()> act) {
    if (realtime) {
        co_await engine::waitRealSeconds(delay);
    } else {
        co_await engine::waitSeconds(delay);
    }
    // Marked before the call, so chronosInit() is already true inside the callback.
    host->IsInitDone();
    act();
}

} // namespace

Chronos* Chronos::instance() { return instance_.get(); }

void Chronos::setInstance(Chronos* host) { instance_ = host ? host->ref<Chronos>() : engine::Ref<Chronos>(); }

bool Chronos::chronosInit() {
    engine::Engine* e = engine::Engine::currentOrNull();
    // Comparing run ids makes a mark left by an earlier run read as false; 0 means no run was
    // marked.
    return initRun_ != 0 && e && initRun_ == e->runId();
}

void Chronos::CheckInit() {
    if (instance()) return;
    QAV::Log("Chronos usage detected!!");
    QAV::Log("Chronos Init...");
    engine::SceneObject* host = engine::Engine::current().scene().createObject("[UTILITY]Chronos");
    host->setHiddenInHierarchy(true);
    Chronos* created = host->addComponent<Chronos>();
    setInstance(created);
}

void Chronos::awake() {
    Chronos* live = instance();
    // A second host removes its own object and leaves the first in charge.
    if (live && live != this) {
        scene().destroy(&object());
        return;
    }
    setInstance(this);
}

void Chronos::IsInitDone() {
    if (chronosInit()) return;
    QAV::Log("Chronos Init Done!");
    initRun_ = engine().runId();
}

void Chronos::startWait(std::function<void()> act, float delay, bool realtime) {
    CheckInit();
    Chronos* host = instance();
    host->startRoutine(waitThenCall(host, delay, realtime, std::move(act)));
}

void Chronos::WaitOnSecond(std::function<void()> act, float delay) { startWait(std::move(act), delay, false); }

void Chronos::WaitOnRealtimeSecond(std::function<void()> act, float delay) { startWait(std::move(act), delay, true); }

} // namespace Quillmoss
