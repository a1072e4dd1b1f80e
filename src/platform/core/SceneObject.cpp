/*
 * Keeps each node's activity and world placement in step with the tree above it. Activity is
 * pushed: a change goes through refreshActiveInHierarchy, which updates the cached flags down the
 * subtree at once and then runs the component hooks. Placement is pulled: setters store local
 * values and placementChanged marks the subtree stale, and the world values are worked out again
 * by updateWorld on the next read. Hooks can call back into the tree, so component state is tested
 * again right before each call.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// Lists parents before their children. A child whose own flag is off is left out with everything
// below it, since a change further up cannot alter its activity in the hierarchy.
void SceneObject::gatherSubtree(std::vector<SceneObject*>& out) {
    out.push_back(this);
    for (auto& c : children_) {
        if (c->activeSelf_) c->gatherSubtree(out);
    }
}

void SceneObject::refreshActiveInHierarchy() {
    const bool parentActive = parent_ == nullptr || parent_->activeInHierarchy_;
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    scene_->structureChanged();

    std::vector<SceneObject*> subtree;
    gatherSubtree(subtree);
    if (now) {
        // The whole subtree is marked before any hook runs, so a hook sees its children as active
        // too.
        for (SceneObject* o : subtree) o->activeInHierarchy_ = true;
        if (scene_->inBatch()) return;
        // Wake everything first, parents before children, then enable.
        for (SceneObject* o : subtree) {
            // Walked by index with the size read each time, because a hook may attach components
            // and reallocate the vector; the copied pointer keeps the component alive during its
            // call.
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                auto c = o->components_[i];
                if (!c->awoken_ && !c->pendingBatch_ && !c->destroyed_ && o->activeInHierarchy_) c->runAwake();
            }
        }
        for (SceneObject* o : subtree) {
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                auto c = o->components_[i];
                // An earlier hook may have switched this object off again or already enabled the
                // component, hence the repeated tests.
                if (c->awoken_ && c->enabled_ && !c->live_ && !c->destroyed_ && o->activeInHierarchy_) c->runEnable();
            }
        }
    } else {
        for (SceneObject* o : subtree) o->activeInHierarchy_ = false;
        RoutineScheduler& routines = scene_->engine().routines();
        // Children first.
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            SceneObject* o = *it;
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                auto c = o->components_[i];
                if (c->live_) c->runDisable();
                // Also done for components that are not live, so disabled ones lose their routines
                // as well.
                routines.stopAll(*c);
            }
        }
    }
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy();
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPlacement) {
    if (parent == parent_) return;
    // Hanging an object under itself or its own descendant would cut a loop off from the tree.
    if (parent == this || (parent && parent->isDescendantOf(this))) return;
    // Read before the move, because afterwards the world values would derive from the new parent.
    const Vec3 worldPos = position();
    const float worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    // Holds ownership while the object is in neither the old list nor the new one.
    std::shared_ptr<SceneObject> self = scene_->detach(this);
    parent_ = parent;
    scene_->structureChanged();
    if (parent) {
        parent->children_.push_back(self);
    } else {
        scene_->addRoot(self);
    }
    if (keepWorldPlacement) {
        if (parent) {
            const Vec3 ps = parent->lossyScale();
            // World scale 6 under a parent of scale 2 gives local 3; an axis where the parent's
            // scale is 0 takes the world scale undivided.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                           ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                           ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        } else {
            localScale_ = worldScale;
        }
        placementChanged();
        setRotation(worldRot);
        setPosition(worldPos);
    } else {
        placementChanged();
    }
    // Comes last, so hooks run by a change of activity find the object already placed.
    refreshActiveInHierarchy();
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void SceneObject::setAsLastSibling() {
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
        if (it == list.end() || it + 1 == list.end()) return;
        // Shifts the later siblings down one place and keeps their order: moving B in A, B, C
        // gives A, C, B.
        std::rotate(it, it + 1, list.end());
        return;
    }
    const auto& roots = scene_->roots();
    if (!roots.empty() && roots.back().get() == this) return;
    scene_->addRoot(scene_->detach(this));
}

// Takes the first child matching each name and never backtracks: with two children "a", "a/b"
// searches only the first. An empty path gives null.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : node->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(node == this ? nullptr : node);
}

bool SceneObject::isDescendantOf(const SceneObject* other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_) {
        if (p == other) return true;
    }
    return false;
}

// Goes through the children even if they are already stale, since their version must move with
// every change.
void SceneObject::placementChanged() {
    worldDirty_ = true;
    placementVersion_ += 1;
    for (auto& c : children_) c->placementChanged();
}

void SceneObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    placementChanged();
}

void SceneObject::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    placementChanged();
}

void SceneObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    placementChanged();
}

void SceneObject::updateWorld() const {
    if (!worldDirty_) return;
    if (parent_) {
        // The parent's cached world fields are read directly below, so they must be fresh first.
        parent_->updateWorld();
        const Vec2 p = parent_->transformPoint(localPosition_.xy());
        worldPosition_ = {p.x, p.y, parent_->worldPosition_.z + localPosition_.z * parent_->worldScale_.z};
        worldRotation_ = parent_->worldRotation_ + localRotation_;
        worldScale_ = {parent_->worldScale_.x * localScale_.x, parent_->worldScale_.y * localScale_.y,
                       parent_->worldScale_.z * localScale_.z};
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
    turnKnown_ = unturnKnown_ = false;
}

// Callers run updateWorld first, as only that clears the flag when the rotation is made again.
const CosSin& SceneObject::worldTurn() const {
    if (!turnKnown_) {
        turn_ = cosSinDegrees(worldRotation_);
        turnKnown_ = true;
    }
    return turn_;
}

const CosSin& SceneObject::worldUnturn() const {
    if (!unturnKnown_) {
        unturn_ = cosSinDegrees(-worldRotation_);
        unturnKnown_ = true;
    }
    return unturn_;
}

Vec3 SceneObject::position() const {
    updateWorld();
    return worldPosition_;
}

float SceneObject::rotation() const {
    updateWorld();
    return worldRotation_;
}

Vec3 SceneObject::lossyScale() const {
    updateWorld();
    return worldScale_;
}

void SceneObject::setPosition(Vec3 p) {
    placeAt(p);
    placementChanged();
}

void SceneObject::setRotation(float degrees) {
    turnTo(degrees);
    placementChanged();
}

void SceneObject::setPositionAndRotation(Vec3 p, float degrees) {
    placeAt(p);
    turnTo(degrees);
    placementChanged();
}

// Depends on the parent's placement alone, so it can be combined with turnTo in either order.
void SceneObject::placeAt(Vec3 p) {
    if (parent_) {
        const Vec2 local = parent_->inverseTransformPoint(p.xy());
        const Vec3 ps = parent_->lossyScale();
        const float z = ps.z != 0 ? (p.z - parent_->position().z) / ps.z : 0.0f;
        localPosition_ = {local.x, local.y, z};
    } else {
        localPosition_ = p;
    }
}

void SceneObject::turnTo(float degrees) { localRotation_ = parent_ ? degrees - parent_->rotation() : degrees; }

Vec2 SceneObject::transformPoint(Vec2 local) const {
    updateWorld();
    return worldPosition_.xy() + rotateBy({local.x * worldScale_.x, local.y * worldScale_.y}, worldTurn());
}

// Leaves out scale and position, so the length is kept.
Vec2 SceneObject::transformDirection(Vec2 local) const {
    updateWorld();
    return rotateBy(local, worldTurn());
}

// Undoes transformPoint in reverse: position, turn, then scale. With the origin at x 10, scale 2
// and no turn, world 16 gives local 3; a zero scale gives 0.
Vec2 SceneObject::inverseTransformPoint(Vec2 world) const {
    updateWorld();
    const Vec2 d = rotateBy(world - worldPosition_.xy(), worldUnturn());
    return {worldScale_.x != 0 ? d.x / worldScale_.x : 0.0f, worldScale_.y != 0 ? d.y / worldScale_.y : 0.0f};
}

void SceneObject::attach(std::shared_ptr<Component> component) {
    Component* c = component.get();
    c->object_ = this;
    components_.push_back(std::move(component));
    scene_->registerComponent(c);
    // Tested before inBatch, which is also true for a dormant scene and would queue the component.
    if (scene_->dormant()) return;
    if (scene_->inBatch()) {
        c->pendingBatch_ = true;
        scene_->batchPending_.push_back(c);
        return;
    }
    // On an inactive object the component stays unwoken until refreshActiveInHierarchy reaches it.
    if (!activeInHierarchy_) return;
    c->runAwake();
    if (c->enabled_ && !c->live_ && !c->destroyed_ && activeInHierarchy_) c->runEnable();
}

} // namespace engine
