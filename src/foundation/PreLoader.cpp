/*
 * Looks up templates and sound clips by path and hands them, or copies of them, to a callback. The
 * public Load and LoadRaw overloads only arrange their arguments for LoadCopy and LoadTemplate,
 * which do the work in the same order as LoadAudio: look up, wait unless `immediate` is set, then
 * report.
 */
#include "foundation/PreLoader.h"

#include "foundation/QAV.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"

namespace Quillmoss {

engine::Routine PreLoader::Load(std::string path, Act act) {
    return LoadCopy(std::move(path), std::move(act), false, {}, std::nullopt);
}

engine::Routine PreLoader::Load(std::string path, Act act, engine::SceneObject* parent) {
    return LoadCopy(std::move(path), std::move(act), true, parent ? parent->ref() : engine::Ref<engine::SceneObject>{},
                    std::nullopt);
}

engine::Routine PreLoader::Load(std::string path, Act act, bool active) {
    return LoadCopy(std::move(path), std::move(act), false, {}, active);
}

engine::Routine PreLoader::Load(std::string path, Act act, engine::SceneObject* parent, bool active) {
    return LoadCopy(std::move(path), std::move(act), true, parent ? parent->ref() : engine::Ref<engine::SceneObject>{},
                    active);
}

engine::Template* PreLoader::LookUpTemplate(const std::string& path, bool read) {
    engine::ResourceStore* store = engine::ResourceStore::current();
    if (!store) return nullptr;
    // With `read` the template's file is read now; without it the template is only found.
    return read ? store->findTemplate(path) : store->lookUpTemplate(path);
}

void PreLoader::WarnMissing(const std::string& path) {
    QAV::LogWarning("This Path: " + path + " may not be found, therefore return null");
}

// Path, callback and parent are taken by value because the routine outlives the call that made it;
// a reference could dangle after the wait.
engine::Routine PreLoader::LoadCopy(std::string path, Act act, bool underParent,
                                    engine::Ref<engine::SceneObject> parent, std::optional<bool> active) {
    engine::Template* found = LookUpTemplate(path, true);
    if (!immediate) co_await engine::nextPhysicsStep();

    engine::SceneObject* copy = nullptr;
    if (found) copy = found->instantiate(underParent ? parent.get() : nullptr, true);
    // Covers both an unknown path and a template that could not be copied.
    if (!copy) {
        WarnMissing(path);
        act(nullptr);
        co_return;
    }
    engine::Ref<engine::SceneObject> held = copy->ref();
    act(copy);
    if (active) {
        // The callback may have destroyed the copy, so it is fetched again through the reference.
        if (engine::SceneObject* o = held.get()) o->setActive(*active);
    }
}

engine::Routine PreLoader::LoadRaw(std::string path, Act act) {
    return LoadTemplate(std::move(path), true,
                        [act = std::move(act)](engine::Template* t) { act(t ? &t->root() : nullptr); });
}

engine::Routine PreLoader::LoadRaw(std::string path, TemplateAct act) {
    return LoadTemplate(std::move(path), false, std::move(act));
}

engine::Routine PreLoader::LoadTemplate(std::string path, bool read, TemplateAct act) {
    engine::Template* found = LookUpTemplate(path, read);
    if (!immediate) co_await engine::nextPhysicsStep();

    if (!found) {
        WarnMissing(path);
        act(nullptr);
        co_return;
    }
    act(found);
}

engine::Routine PreLoader::LoadAudio(std::string path, AudioAct act) {
    engine::ResourceStore* store = engine::ResourceStore::current();
    // Without a current store the clip counts as missing, and the callback still gets its null.
    const engine::AudioClipAsset* clip = store ? store->findClip(path) : nullptr;
    if (!immediate) co_await engine::nextPhysicsStep();

    if (!clip) {
        WarnMissing(path);
        act(nullptr);
        co_return;
    }
    act(clip);
}

} // namespace Quillmoss
