#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class Scene;

// A node of the scene: name, tag, active flag, placement and components.
// Objects are made by Scene::createObject and owned by the scene tree. A
// SceneObject* stays valid as long as a Component* does (see Component): until
// the end of the frame in which it, or an object above it, was destroyed.
// Main thread only.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(weak_from_this(), this); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Own flag, and whether this object and all its parents are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Takes effect at once, inside the call. setActive(false): this object and its
    // descendants are no longer active in the hierarchy; each live component among
    // them gets on-disable (deepest objects first, each object's components in
    // order) and its routines end for good; colliders, bodies and joints leave the
    // physics world, whose contacts with them end (the other side's exit events come
    // at the physics world's next turn, never inside this call) and audio sources
    // stop. Tweens on the objects keep running; animations and particles stand
    // still. setActive(true): components not yet woken wake first, all of them
    // before any is enabled (parents first), then the enabled ones get on-enable.
    // A template copy in progress (Scene::beginBatch) holds waking and enabling
    // until it ends.
    void setActive(bool active);

    bool survivesSceneLoads() const { return survivesSceneLoads_; }
    void setSurvivesSceneLoads(bool v) { survivesSceneLoads_ = v; }
    bool hiddenInHierarchy() const { return hiddenInHierarchy_; }
    void setHiddenInHierarchy(bool v) { hiddenInHierarchy_ = v; }
    bool isDestroyed() const { return destroyed_; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    // Re-parents (nullptr: to the scene root), keeping the world or the local placement.
    void setParent(SceneObject* parent, bool keepWorldPlacement = true);
    int siblingIndex() const;
    // Moves this object to the end of its parent's children (or of the scene's roots),
    // so it is drawn after its siblings.
    void setAsLastSibling();
    // A descendant by "a/b/c" names; nullptr if there is none.
    SceneObject* find(std::string_view path) const;
    bool isDescendantOf(const SceneObject* other) const;

    // Placement. Positions are 3-vectors; rotation is degrees about z.
    Vec3 localPosition() const { return localPosition_; }
    float localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(float degrees);
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    float rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(float degrees);
    // Both at once, as setPosition then setRotation would, with one change of the
    // placement (the children hear of it once).
    void setPositionAndRotation(Vec3 p, float degrees);

    Vec2 transformPoint(Vec2 local) const;
    Vec2 inverseTransformPoint(Vec2 world) const;
    Vec2 transformDirection(Vec2 local) const;
    // Changes whenever the world placement of this object may have changed.
    std::uint64_t placementVersion() const { return placementVersion_; }

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        c->setFrameSteps(Component::frameStepsOf<T>());
        attach(std::move(c));
        return raw;
    }
    void attach(std::shared_ptr<Component> component);
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    // Room for this many more children and components at once: a template's reader
    // and its copies know the counts before they add them one by one.
    void reserve(std::size_t children, std::size_t components) {
        children_.reserve(children_.size() + children);
        components_.reserve(components_.size() + components);
    }

    // The first component of type T on this object, destroyed ones left out, active
    // or not (unlike Scene::findFirst). Null if there is none.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (c->isDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    Ref<T> getComponentRef() const {
        for (const auto& c : components_) {
            if (c->isDestroyed()) continue;
            if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(t);
        }
        return {};
    }
    // This object's and its descendants' components of type T, in hierarchy order
    // (depth first, each object's components in order); inactive subtrees are left
    // out unless asked for.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        auto all = getComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

private:
    friend class Scene;
    friend class Component;

    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_) {
            if (c->isDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (const auto& ch : children_) ch->collect<T>(out, includeInactive);
    }

    void placementChanged();
    // The local placement for a world position or rotation, without telling anyone.
    void placeAt(Vec3 p);
    void turnTo(float degrees);
    void updateWorld() const;
    void refreshActiveInHierarchy();
    void gatherSubtree(std::vector<SceneObject*>& out);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survivesSceneLoads_ = false;
    bool hiddenInHierarchy_ = false;
    bool destroyed_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;

    Vec3 localPosition_{0, 0, 0};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    std::uint64_t placementVersion_ = 0;

    mutable bool worldDirty_ = true;
    mutable Vec3 worldPosition_{};
    mutable float worldRotation_ = 0;
    mutable Vec3 worldScale_{1, 1, 1};
    // The turn by the world rotation and back, made when first asked for after
    // the world placement is made again: a turning body's parts and children ask
    // for them many times a physics step.
    mutable CosSin turn_, unturn_;
    mutable bool turnKnown_ = false, unturnKnown_ = false;
    const CosSin& worldTurn() const;
    const CosSin& worldUnturn() const;
};

} // namespace engine
