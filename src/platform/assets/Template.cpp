/*
 * Builds a template's tree on first need and copies object trees into a scene. A copy runs in two
 * passes inside one scene batch: the first creates the objects and attaches bare components,
 * noting which copy stands for which original, and the second fills in the fields through that
 * map. When world values are wanted, the root's placement is set between the passes.
 */
#include "platform/assets/Template.h"

#include <stdexcept>
#include <vector>

#include "platform/assets/CopyContext.h"
#include "platform/assets/DumpContext.h"
#include "platform/assets/ResourceStore.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {

struct CopyPair {
    const Component* original;
    Component* copy;
    const ComponentType* type;
};

struct TreeCopier {
    Scene& scene;
    CopyContext map;
    std::vector<CopyPair> pairs;
    std::vector<std::string> leftOut;

    SceneObject* copyObject(const SceneObject& original, SceneObject* parent) {
        SceneObject* copy = scene.createObject(original.name(), parent);
        copy->setTag(original.tag());
        if (!original.activeSelf()) copy->setActive(false);
        copy->setLocalPosition(original.localPosition());
        copy->setLocalRotation(original.localRotation());
        copy->setLocalScale(original.localScale());
        map.add(&original, copy);
        copy->reserve(original.children().size(), original.components().size());
        for (const auto& c : original.components()) {
            if (c->isDestroyed()) continue;
            const ComponentType* type = ComponentRegistry::typeOf(*c);
            if (!type) {
                leftOut.push_back(DumpContext::scenePathOf(&original) + " (" + componentClassName(typeid(*c)) + ")");
                // Mapped to null rather than left unmapped, so that references to it in the copy
                // are cleared instead of still pointing at the original.
                map.add(c.get(), static_cast<Component*>(nullptr));
                continue;
            }
            std::shared_ptr<Component> made = type->make();
            made->setEnabled(c->enabled());
            Component* raw = made.get();
            copy->attach(std::move(made));
            map.add(c.get(), raw);
            pairs.push_back({c.get(), raw, type});
        }
        for (const auto& child : original.children()) {
            if (!child->isDestroyed()) copyObject(*child, copy);
        }
        return copy;
    }
};

} // namespace

SceneObject* Template::tree() {
    if (!read_) {
        // Set before the build, so a broken file is not read again, and a tree asked for while it
        // is being built comes back null instead of starting a second build.
        read_ = true;
        root_ = store_ ? store_->buildTree(path_, file_) : nullptr;
    }
    return root_;
}

SceneObject& Template::root() {
    SceneObject* made = tree();
    if (!made) throw std::logic_error("the template " + path_ + " is broken and has no tree");
    return *made;
}

SceneObject* Template::instantiate(SceneObject* parent, bool keepLocal) {
    SceneObject* original = tree();
    return original ? copy(*original, parent, keepLocal) : nullptr;
}

SceneObject* Template::copy(const SceneObject& original, SceneObject* parent, bool keepLocal) {
    // Without a parent the copy goes to the engine's main scene, since a template's own scene is
    // dormant.
    Scene& scene = parent ? parent->scene() : original.scene().engine().scene();
    TreeCopier copier{scene, {}, {}, {}};
    copier.pairs.reserve(64);

    scene.beginBatch();
    SceneObject* root = copier.copyObject(original, parent);
    if (!keepLocal) {
        // The original's world placement, whatever the parent.
        const Vec3 scale = original.lossyScale();
        const Vec3 ps = parent ? parent->lossyScale() : Vec3::one();
        // Divides out the parent's scale per axis: an original at 2 under a parent at 4 gets 0.5.
        // An axis where the parent is 0 takes the original's scale undivided.
        root->setLocalScale({ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                             ps.z != 0 ? scale.z / ps.z : scale.z});
        root->setRotation(original.rotation());
        root->setPosition(original.position());
    }
    // Waits until the whole tree is mapped, because a field may refer to an object or component
    // created after its owner.
    for (const CopyPair& p : copier.pairs) {
        for (const FieldInfo& f : p.type->fields) f.copy(*p.original, *p.copy, copier.map);
    }
    scene.endBatch();

    for (const std::string& what : copier.leftOut) {
        Log::error("Copy of " + original.name() + ": the component " + what +
                   " is not a registered component type and was left out");
    }
    return root;
}

} // namespace engine
