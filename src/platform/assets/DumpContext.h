#pragma once

#include <optional>
#include <string>

namespace engine {

class SceneObject;

// The tree a debug dump describes: references are written as paths below its root.
class DumpContext {
public:
    explicit DumpContext(const SceneObject* root) : root_(root) {}
    const SceneObject* root() const { return root_; }

    // The path of `object` below the root ("" for the root itself); nothing when
    // the object lies outside the dumped tree.
    std::optional<std::string> pathOf(const SceneObject* object) const;
    // "/A/B/C": the path from the top of the object's scene, for things outside.
    static std::string scenePathOf(const SceneObject* object);

private:
    const SceneObject* root_;
};

} // namespace engine
