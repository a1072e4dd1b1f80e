#pragma once

#include <filesystem>
#include <string>

namespace engine {

class SceneObject;

// An object template of the resource store: a tree of objects with their
// components and field values, kept in the store's dormant scene where nothing
// runs. Changing the tree changes what later copies look like.
class Template {
public:
    Template(std::string path, std::filesystem::path file, SceneObject& root)
        : path_(std::move(path)), file_(std::move(file)), root_(&root) {}
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // The resource path ("Prefabs/Players/Egg") and the file it was read from.
    const std::string& path() const { return path_; }
    const std::filesystem::path& file() const { return file_; }
    SceneObject& root() const { return *root_; }

    // A copy in the engine's main scene, under `parent` (nullptr: at the scene root).
    // With `keepLocal` the template's position, rotation and scale are taken as
    // local values relative to `parent`; otherwise as world values.
    SceneObject* instantiate(SceneObject* parent = nullptr, bool keepLocal = true) const;

    // Copies any tree of objects: names, tags, active flags, placement and the
    // registered components with their fields. References into the tree point to
    // the copy's objects and components; references elsewhere stay as they are.
    // The copy wakes all its components (parents before children) before it
    // enables any. Components of unregistered classes are left out, with an error,
    // and references to them in the copy are cleared.
    static SceneObject* copy(const SceneObject& original, SceneObject* parent = nullptr, bool keepLocal = true);

private:
    std::string path_;
    std::filesystem::path file_;
    SceneObject* root_;
};

} // namespace engine
