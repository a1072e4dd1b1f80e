/*
 * Runs a component's lifecycle steps and keeps the flags that tell which of them have happened.
 * setEnabled() changes the flag and, for an awake component on an active object, goes on to
 * runEnable() or runDisable(), which call the overridable steps through runGuarded(). Routine
 * calls are passed on to the engine's scheduler.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace engine {

Component::~Component() {
    // Normally the scene has stopped every routine before a component goes;
    // this only matters for components that never reached a scene.
    for (auto& s : routines_) {
        if (!s) continue;
        s->owner = nullptr;
        s->finished = true;
        // Only a suspended coroutine may be destroyed, so a running one is just marked finished
        // and keeps its frame.
        if (s->handle && !s->running) {
            s->handle.destroy();
            s->handle = {};
        }
    }
}

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->scene().structureChanged();
    // Before awake, inside an open batch or on an inactive object only the flag changes; no step
    // runs from here.
    if (!object_ || destroyed_ || pendingBatch_ || !awoken_ || !object_->activeInHierarchy()) return;
    if (enabled && !live_) {
        runEnable();
    } else if (!enabled && live_) {
        runDisable();
    }
}

void Component::runAwake() {
    awoken_ = true;
    runGuarded("awake", [this] { awake(); });
}

void Component::runEnable() {
    // Set before the hook, so that a setEnabled(false) made inside onEnable() finds the component
    // live and runs onDisable() at once.
    live_ = true;
    runGuarded("on-enable", [this] { onEnable(); });
    // Checked after the hook, which may have changed these flags; enabling again after the start
    // does not queue another.
    if (!started_ && !startQueued_ && !destroyed_) scene().queueStart(this);
}

void Component::runDisable() {
    live_ = false;
    runGuarded("on-disable", [this] { onDisable(); });
}

RoutineHandle Component::startRoutine(Routine routine) { return engine().routines().start(*this, std::move(routine)); }

void Component::stopRoutine(const RoutineHandle& handle) { engine().routines().stop(handle); }

void Component::stopAllRoutines() { engine().routines().stopAll(*this); }

} // namespace engine
