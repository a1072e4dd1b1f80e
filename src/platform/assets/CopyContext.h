#pragma once

#include <unordered_map>

namespace engine {

class Component;
class SceneObject;

// The originals and their copies while a tree is copied. A reference to something
// inside the copied tree is turned into one to its copy; anything else maps to itself.
// A component of the tree that the copy leaves out is added with a null copy, so
// references to it are cleared rather than left pointing into the original.
class CopyContext {
public:
    void add(const SceneObject* original, SceneObject* copy) { objects_[original] = copy; }
    void add(const Component* original, Component* copy) { components_[original] = copy; }

    SceneObject* map(SceneObject* original) const {
        auto it = objects_.find(original);
        return it == objects_.end() ? original : it->second;
    }
    Component* map(Component* original) const {
        auto it = components_.find(original);
        return it == components_.end() ? original : it->second;
    }

    void reserve(std::size_t objects, std::size_t components) {
        objects_.reserve(objects);
        components_.reserve(components);
    }

private:
    std::unordered_map<const SceneObject*, SceneObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

} // namespace engine
