#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Component;
class SceneObject;

// The originals and their copies while a tree is copied. A reference to something
// inside the copied tree is turned into one to its copy; anything else maps to itself.
// A component of the tree that the copy leaves out is added with a null copy, so
// references to it are cleared rather than left pointing into the original.
// Each original is added once.
class CopyContext {
public:
    void add(const SceneObject* original, SceneObject* copy) { objects_.add(original, copy); }
    void add(const Component* original, Component* copy) { components_.add(original, copy); }

    SceneObject* map(SceneObject* original) const { return objects_.map(original); }
    Component* map(Component* original) const { return components_.map(original); }

    void reserve(std::size_t objects, std::size_t components) {
        objects_.reserve(objects);
        components_.reserve(components);
    }

private:
    // Pairs in one block, put in order by the first look-up after an addition: a
    // copy adds all its pairs before its fields look any up, and a node per pair
    // was most of a small copy's allocations.
    template <class T>
    class Table {
    public:
        void add(const T* original, T* copy) {
            pairs_.emplace_back(original, copy);
            sorted_ = false;
        }
        T* map(T* original) const {
            if (!sorted_) {
                std::sort(pairs_.begin(), pairs_.end(),
                          [](const Pair& a, const Pair& b) { return std::less<const T*>{}(a.first, b.first); });
                sorted_ = true;
            }
            const T* key = original;
            auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                       [](const Pair& p, const T* k) { return std::less<const T*>{}(p.first, k); });
            return it != pairs_.end() && it->first == key ? it->second : original;
        }
        void reserve(std::size_t n) { pairs_.reserve(n); }

    private:
        using Pair = std::pair<const T*, T*>;
        mutable std::vector<Pair> pairs_;
        mutable bool sorted_ = true;
    };

    Table<SceneObject> objects_;
    Table<Component> components_;
};

} // namespace engine
