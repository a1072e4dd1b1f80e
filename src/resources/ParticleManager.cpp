/*
 * Turns requests for effects into routines that wait in a queue, from which `update` starts one
 * per frame in the order they were asked for. A started routine waits a physics step, looks up its
 * template, copies it into the scene and hands the copy to Expire, which removes it. Missing
 * templates and vanished parents are noticed only at that point, so the caller never hears of
 * them; they end up in the log.
 */
#include "resources/ParticleManager.h"

#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

const bool registered = engine::ComponentRegistry::define<ParticleManager>("ParticleManager");

engine::Template* effectTemplate(const std::string& id) {
    engine::ResourceStore* store = engine::ResourceStore::current();
    engine::Template* found = store ? store->findTemplate(ParticleManager::PARTICLE_PATH + id) : nullptr;
    if (!found)
        engine::Log::error("Effect \"" + id + "\" not shown: no template at " + ParticleManager::PARTICLE_PATH + id);
    return found;
}

} // namespace

// The trace records every effect the game asks for, when it asks (its fields
// are made only when there is a trace: every catch in the bonus stage asks for two).
void ParticleManager::InstantiateVfx(const std::string& id, engine::Vec2 vec, float lifeTime) {
    if (engine().tracing()) engine().record("effect", {{"name", id}, {"position", {vec.x, vec.y}}});
    pending_.push_back(_InstantiateVfx(id, vec, lifeTime));
}

// A null parent is accepted here: the trace gets position zero and an empty name, and the routine
// later logs the effect as not shown.
void ParticleManager::InstantiateVfx(const std::string& id, engine::SceneObject* parent, float lifeTime) {
    if (engine().tracing()) {
        const engine::Vec3 at = parent ? parent->position() : engine::Vec3{};
        engine().record("effect", {{"name", id}, {"position", {at.x, at.y}}, {"parent", parent ? parent->name() : ""}});
    }
    pending_.push_back(_InstantiateVfx(id, parent ? parent->ref() : engine::Ref<engine::SceneObject>{}, lifeTime));
}

void ParticleManager::update() {
    if (pending_.empty()) return;
    // The routine is moved out and its entry removed before it starts, so a request queued
    // meanwhile cannot disturb it. Three requests made together start on three successive updates.
    engine::Routine next = std::move(pending_.front());
    pending_.pop_front();
    startRoutine(std::move(next));
}

engine::Routine ParticleManager::_InstantiateVfx(std::string id, engine::Vec2 vec, float lifeTime) {
    co_await engine::nextPhysicsStep();
    engine::Template* found = effectTemplate(id);
    if (!found) co_return;
    engine::SceneObject* effect = found->instantiate(nullptr, true);
    if (!effect) co_return;
    effect->setPosition({vec.x, vec.y, 0});
    effect->setRotation(0);
    co_await Expire(effect->ref(), std::move(id), lifeTime);
}

// The parent travels as a reference rather than a pointer because it may be destroyed while the
// request waits in the queue or for the physics step. `id` is taken by value so that the routine
// owns its text.
engine::Routine ParticleManager::_InstantiateVfx(std::string id, engine::Ref<engine::SceneObject> parent,
                                                 float lifeTime) {
    co_await engine::nextPhysicsStep();
    engine::SceneObject* under = parent.get();
    if (!under) {
        engine::Log::error("Effect \"" + id + "\" not shown: its parent is gone");
        co_return;
    }
    engine::Template* found = effectTemplate(id);
    if (!found) co_return;
    engine::SceneObject* effect = found->instantiate(under, true);
    if (!effect) co_return;
    co_await Expire(effect->ref(), std::move(id), lifeTime);
}

engine::Routine ParticleManager::Expire(engine::Ref<engine::SceneObject> effect, std::string, float lifeTime) {
    // A lifetime of zero or less skips the wait, and the effect is destroyed at once. The
    // reference is checked afterwards because the effect may already be gone.
    if (lifeTime > 0) co_await engine::waitSeconds(lifeTime);
    if (engine::SceneObject* o = effect.get()) scene().destroy(o);
}
