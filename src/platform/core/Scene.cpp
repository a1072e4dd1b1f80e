/*
 * Owns the tree of objects through its roots and keeps a flat list of raw component pointers
 * beside it. Components are woken in batches, listed per frame step and queued for their start,
 * while destroying only queues a request that flushDestroyed carries out later. Teardown runs the
 * game's callbacks and marks things destroyed; memory is let go after the flat list has dropped
 * its pointers. The structure version ties these together: a change to the set of components
 * raises it, and the step lists are rebuilt when next asked for.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"
#include "platform/core/RoutineScheduler.h"

namespace engine {

Scene::Scene(Engine& engine, bool dormant) : engine_(engine), dormant_(dormant) { structureChanged(); }

void Scene::structureChanged() {
    // One counter serves all scenes, so two scenes never share a version number.
    static std::uint64_t changes = 0;
    structureVersion_ = ++changes;
}

Scene::~Scene() { destroyAll(); }

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject* raw = object.get();
    if (parent) {
        raw->parent_ = parent;
        // A child starts with its parent's active state; a root keeps what its constructor gave
        // it.
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    return raw;
}

void Scene::addRoot(std::shared_ptr<SceneObject> object) { roots_.push_back(std::move(object)); }

// Hands ownership to the caller, who decides when the object is freed. Returns null when the
// object is not in the list it should be in.
std::shared_ptr<SceneObject> Scene::detach(SceneObject* object) {
    auto& list = object->parent_ ? object->parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; });
    if (it == list.end()) return nullptr;
    std::shared_ptr<SceneObject> keep = std::move(*it);
    list.erase(it);
    object->parent_ = nullptr;
    return keep;
}

// Searches depth first, pushing in reverse so that the first child is popped first: roots A
// (children B, C) and D are tried as A, B, C, D. An inactive object is skipped with its whole
// subtree.
SceneObject* Scene::findObject(std::string_view name) const {
    std::vector<SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (o->name() == name) return o;
        const auto& ch = o->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

void Scene::registerComponent(Component* c) {
    // Numbers only go up, which lets teardown and destroyAll notice components registered while
    // they run.
    c->order_ = nextOrder_++;
    components_.push_back(c);
    structureChanged();
}

const std::vector<Scene::StepEntry>& Scene::stepComponents(Component::FrameStep step) {
    // A list handed out earlier stays as it was through a structure change, until the next call
    // here rebuilds it in place. A component with several step flags is entered in several lists,
    // each time with its index in components_.
    if (stepListsVersion_ != structureVersion_) {
        stepListsVersion_ = structureVersion_;
        for (auto& list : stepLists_) list.clear();
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (!c->live_ || c->destroyed_) continue;
            if (c->frameSteps_ & Component::FixedUpdate) stepLists_[0].push_back({c, i});
            if (c->frameSteps_ & Component::Update) stepLists_[1].push_back({c, i});
            if (c->frameSteps_ & Component::LateUpdate) stepLists_[2].push_back({c, i});
        }
    }
    return stepLists_[step == Component::FixedUpdate ? 0 : step == Component::Update ? 1 : 2];
}

void Scene::queueStart(Component* c) {
    c->startQueued_ = true;
    // Held as a Ref, so a component freed before its start simply drops out in takePendingStarts.
    pendingStarts_.push_back(c->ref());
}

std::vector<Component*> Scene::takePendingStarts() {
    std::vector<Component*> out;
    out.reserve(pendingStarts_.size());
    auto pending = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& r : pending) {
        if (Component* c = r.get()) {
            // Cleared as the component leaves the queue, matching the flag queueStart sets. The
            // raw pointers returned last only as long as the components do.
            c->startQueued_ = false;
            out.push_back(c);
        }
    }
    return out;
}

void Scene::beginBatch() {
    // A dormant scene never opens a batch, so endBatch finds depth 0 there and returns.
    if (!dormant_) ++batchDepth_;
}

void Scene::endBatch() {
    // Only the outermost end does the work: from depth 2 the first call goes to 1 and returns, the
    // second goes to 0 and continues.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    auto pending = std::move(batchPending_);
    batchPending_.clear();
    if (!pending.empty()) structureChanged();
    for (Component* c : pending) c->pendingBatch_ = false;
    // All awake calls come before the first enable, so enable code can count on the others in the
    // batch having had their turn. Both loops check the state again because the game code run here
    // may destroy or deactivate a later component.
    for (Component* c : pending) {
        if (!c->destroyed_ && !c->awoken_ && c->object().activeInHierarchy()) c->runAwake();
    }
    for (Component* c : pending) {
        if (!c->destroyed_ && c->awoken_ && c->enabled_ && !c->live_ && c->object().activeInHierarchy()) c->runEnable();
    }
}

// The object stays fully alive until flushDestroyed. Asking twice is harmless, as the second
// request finds it gone or marked.
void Scene::destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    destroyObjects_.push_back(object->ref());
}

void Scene::destroy(Component* component) {
    if (!component || component->destroyed_) return;
    destroyComponents_.push_back(component->ref());
}

// Disables first, then stops the routines, so none is left running when on-destroy is called. The
// destroyed mark comes last, and the callbacks still see the component as not destroyed. One that
// never awoke gets no on-destroy.
void Scene::teardownComponent(Component* c) {
    if (c->destroyed_) return;
    if (c->live_) c->runDisable();
    engine_.routines().stopAll(*c);
    if (c->awoken_) runGuarded("on-destroy", [c] { c->onDestroy(); });
    c->destroyed_ = true;
    anyDestroyed_ = true;
    structureChanged();
}

void Scene::teardown(SceneObject* object) {
    // On-disable and on-destroy may add parts or children to the dying tree; while
    // they do, the tree is walked again, so no component freed with it stays listed.
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> stack;
    for (std::uint64_t registered = 0; registered != nextOrder_;) {
        // If nextOrder_ is 40 and an on-destroy registers one component, it becomes 41 and the
        // tree is walked again; components already torn down return at once.
        registered = nextOrder_;
        all.clear();
        stack.assign(1, object);
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            all.push_back(o);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
        }
        // Reverse order takes children before their parents: A with children B and C goes C, B, A.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            SceneObject* o = *it;
            // Goes by index and holds its own shared pointer, because a callback may grow this
            // list and move its storage.
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                auto c = o->components_[i];
                teardownComponent(c.get());
            }
            o->destroyed_ = true;
            o->activeInHierarchy_ = false;
        }
    }
}

void Scene::flushDestroyed() {
    std::vector<std::shared_ptr<SceneObject>> freedObjects;
    std::vector<std::shared_ptr<Component>> freedComponents;
    // Callbacks may queue more to destroy, so this repeats until both lists stay empty.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : components) {
            Component* c = r.get();
            if (!c || c->destroyed_) continue;
            teardownComponent(c);
            auto& list = c->object_->components_;
            // Looked up after the teardown, since its callbacks may have changed the list.
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) {
                freedComponents.push_back(std::move(*it));
                list.erase(it);
            }
        }
        for (auto& r : objects) {
            SceneObject* o = r.get();
            if (!o || o->destroyed_) continue;
            teardown(o);
            if (auto keep = detach(o)) freedObjects.push_back(std::move(keep));
        }
    }
    if (anyDestroyed_) {
        // Reads each component's mark, so the destroyed ones must still be in memory; the freed
        // lists above keep them there.
        std::erase_if(components_, [](Component* c) { return c->destroyed_; });
        anyDestroyed_ = false;
    }
    // Freed here, after the registry no longer names them.
    freedComponents.clear();
    freedObjects.clear();
}

void Scene::destroyAll() {
    flushDestroyed();
    if (dormant_) {
        // Nothing in a dormant scene ever woke, so taking it down runs no game
        // code: each tree is marked destroyed and freed in turn, while its objects
        // are still in the cache, instead of walking every tree and then freeing
        // them all. The list of components goes first so it never names freed ones.
        components_.clear();
        pendingStarts_.clear();
        batchPending_.clear();
        auto roots = std::move(roots_);
        roots_.clear();
        for (auto& r : roots) {
            if (!r->destroyed_) teardown(r.get());
            r.reset();
        }
        anyDestroyed_ = false;
        return;
    }
    // A copy, not a move: the roots stay findable while callbacks run, and changes to roots_ do
    // not disturb the loop.
    auto roots = roots_;
    std::uint64_t registered = nextOrder_;
    for (auto& r : roots) {
        if (!r->destroyed_) teardown(r.get());
    }
    // Components made meanwhile by on-disable or on-destroy (on a new object, or on
    // one already torn down) go as well: none stays listed once its object is freed.
    while (registered != nextOrder_) {
        registered = nextOrder_;
        // By index, as teardown may add to components_ during the walk.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            if (!components_[i]->destroyed_) teardown(components_[i]->object_);
        }
    }
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    anyDestroyed_ = false;
    // Objects are freed only when both lists have let go of them, which must come after
    // components_ is pruned.
    roots_.clear();
    roots.clear();
    pendingStarts_.clear();
    batchPending_.clear();
}

} // namespace engine
