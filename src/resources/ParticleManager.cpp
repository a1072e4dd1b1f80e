#include "resources/ParticleManager.h"

#include "foundation/Const.h"
#include "foundation/QAV.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/ResourceStore.h"
#include "platform/Template.h"

namespace {
const bool registered = engine::ComponentRegistry::define<ParticleManager>("ParticleManager");

engine::Template* effectTemplate(const std::string& id) {
    engine::ResourceStore* store = engine::ResourceStore::current();
    return store ? store->findTemplate(Const::PARTICLE_PATH + id) : nullptr;
}
} // namespace

void ParticleManager::InstantiateVfx(const std::string& id, engine::Vec2 vec, float lifeTime) {
    pending_.push_back(_InstantiateVfx(id, vec, lifeTime));
}

void ParticleManager::InstantiateVfx(const std::string& id, engine::SceneObject* parent, float lifeTime) {
    pending_.push_back(_InstantiateVfx(id, parent ? parent->ref() : engine::Ref<engine::SceneObject>(), lifeTime));
}

void ParticleManager::update() {
    if (pending_.empty()) return;
    engine::Routine next = std::move(pending_.front());
    pending_.pop_front();
    startRoutine(std::move(next));
}

engine::Routine ParticleManager::_InstantiateVfx(std::string id, engine::Vec2 vec, float lifeTime) {
    co_await engine::nextPhysicsStep();
    engine().record("effect", {{"name", id}, {"position", {vec.x, vec.y}}});
    engine::Template* effect = effectTemplate(id);
    if (!effect) co_return;
    engine::SceneObject* made = effect->instantiate(nullptr, false);
    made->setPosition(engine::Vec3{vec.x, vec.y, 0.0f});
    made->setRotation(0.0f);
    engine::Ref<engine::SceneObject> held = made->ref();
    co_await engine::waitSeconds(lifeTime);
    if (engine::SceneObject* o = held.get()) engine().scene().destroy(o);
}

engine::Routine ParticleManager::_InstantiateVfx(std::string id, engine::Ref<engine::SceneObject> parent, float lifeTime) {
    co_await engine::nextPhysicsStep();
    engine::Vec3 at{};
    if (parent) at = parent->position();
    engine().record("effect", {{"name", id}, {"position", {at.x, at.y}}, {"parent", parent ? parent->name() : ""}});
    engine::Template* effect = effectTemplate(id);
    if (!effect) co_return;
    engine::Ref<engine::SceneObject> held = effect->instantiate(parent.get(), true)->ref();
    co_await engine::waitSeconds(lifeTime);
    if (engine::SceneObject* o = held.get()) engine().scene().destroy(o);
}
