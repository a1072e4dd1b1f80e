#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {

class Engine;

// The one scene: the tree of objects, the components in creation order, the
// queue of pending start steps and the deferred destruction. Main thread only.
// Pointers it hands out stay valid until the end of the frame in which the thing
// is destroyed (see Component). The vectors it returns by reference change under
// code that runs while they are walked (new components are appended, and roots
// come and go with createObject, setParent and setAsLastSibling): walk
// components() by index and roots() over a copy.
class Scene {
public:
    // A dormant scene holds objects that never run (the templates of the resource
    // store): its components are never woken or enabled.
    explicit Scene(Engine& engine, bool dormant = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }

    // Destruction happens at the end of the frame's late updates (frame step 6):
    // until then the thing stays active, keeps running and is found by lookups.
    // Asked for during drawing or between frames, it happens at the end of the next
    // frame. Destroying twice is harmless.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    void flushDestroyed();
    // Destroys every object now (on-disable and on-destroy run). Used at shutdown.
    void destroyAll();

    // Components in creation order (destroyed ones drop out at the end of the frame).
    const std::vector<Component*>& components() const { return components_; }

    // The first component of type T on an active object, in creation order
    // (disabled components count; destroyed ones do not).
    template <class T>
    T* findFirst() const {
        for (Component* c : components_) {
            if (c->isDestroyed() || !c->object().activeInHierarchy()) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    int count() const {
        int n = 0;
        for (Component* c : components_) {
            if (c->isDestroyed() || !c->object().activeInHierarchy()) continue;
            if (dynamic_cast<T*>(c)) ++n;
        }
        return n;
    }
    // The first active object with this name, searching roots and their trees in order.
    SceneObject* findObject(std::string_view name) const;

    // While a batch is open, attached components are neither woken nor enabled;
    // closing it wakes all of them (in the order attached) and then enables them.
    // Template copies use this so a copy wakes all its parts before enabling any.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return batchDepth_ > 0 || dormant_; }
    bool dormant() const { return dormant_; }

    // Start steps due at the beginning of the next frame.
    std::vector<Component*> takePendingStarts();

    // Changes whenever a component is added or destroyed, a component is enabled
    // or disabled (also when a batch closes), an object's activity in the hierarchy
    // changes or an object gets a new parent: what decides which components count as live and where they
    // sit. Never repeats, not even across scenes, so a value read from one scene
    // never matches another. Lets callers keep answers derived from that state.
    std::uint64_t structureVersion() const { return structureVersion_; }

    // The live components whose class has this frame step, in creation order, each
    // with its place in components(): what the frame loop calls. Made again on the
    // first ask after the structure version changed; the reference stays good until
    // the next ask.
    struct StepEntry {
        Component* component;
        std::size_t index;
    };
    const std::vector<StepEntry>& stepComponents(Component::FrameStep step);

private:
    friend class SceneObject;
    friend class Component;

    void registerComponent(Component* c);
    void queueStart(Component* c);
    void removeRoot(SceneObject* object);
    void addRoot(std::shared_ptr<SceneObject> object);
    std::shared_ptr<SceneObject> detach(SceneObject* object);
    void teardown(SceneObject* object);
    void teardownComponent(Component* c);
    void structureChanged();

    Engine& engine_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    std::vector<Component*> components_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<Component*> batchPending_;
    int batchDepth_ = 0;
    bool dormant_ = false;
    bool anyDestroyed_ = false;
    std::uint64_t nextOrder_ = 1;
    std::uint64_t structureVersion_ = 0;
    // stepComponents' lists (fixed update, update, late update) and the version they were made at.
    std::vector<StepEntry> stepLists_[3];
    std::uint64_t stepListsVersion_ = 0;
};

} // namespace engine
