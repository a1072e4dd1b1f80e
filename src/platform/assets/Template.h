#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Ref.h"

namespace engine {

class ResourceStore;
class SceneObject;

// An object template of the resource store: a tree of objects with their
// components and field values, kept in the store's dormant scene where nothing
// runs. Changing the tree changes what later copies look like.
//
// A template the store has only found (ResourceStore::lookUpTemplate) reads its
// file and builds its tree when the tree is first asked for or copied; a broken
// file is reported then, once, and the template has no tree from then on.
class Template : public std::enable_shared_from_this<Template> {
public:
    // A template whose tree is built already.
    Template(std::string path, std::string file, SceneObject& root)
        : path_(std::move(path)), file_(std::move(file)), root_(&root), read_(true) {}
    // A template whose file `store` reads when the tree is first needed.
    Template(ResourceStore& store, std::string path, std::string file)
        : path_(std::move(path)), file_(std::move(file)), store_(&store) {}
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // The resource path ("Prefabs/Players/Egg") and the file it was read from.
    const std::string& path() const { return path_; }
    std::filesystem::path file() const { return file_; }

    // The root of the tree, read from the file on the first ask; null when the file
    // is broken.
    SceneObject* tree();
    // The root of a template that is known to be sound (ResourceStore::findTemplate
    // hands out no other); throws std::logic_error on a broken one.
    SceneObject& root();
    // Whether the file has been read (soundly or not).
    bool read() const { return read_; }

    // A copy in the engine's main scene, under `parent` (nullptr: at the scene root).
    // With `keepLocal` the template's position, rotation and scale are taken as
    // local values relative to `parent`; otherwise as world values. Null when the
    // file is broken.
    SceneObject* instantiate(SceneObject* parent = nullptr, bool keepLocal = true);

    // A reference that reads as null once the store holding the template is gone.
    // Only for templates owned by a std::shared_ptr (those of a ResourceStore).
    Ref<Template> ref() { return Ref<Template>(weak_from_this(), this); }

    // Copies any tree of objects: names, tags, active flags, placement and the
    // registered components with their fields. References into the tree point to
    // the copy's objects and components; references elsewhere stay as they are.
    // The copy wakes all its components (parents before children) before it
    // enables any. Components of unregistered classes are left out, with an error,
    // and references to them in the copy are cleared.
    static SceneObject* copy(const SceneObject& original, SceneObject* parent = nullptr, bool keepLocal = true);

private:
    std::string path_;
    // Kept as text: it is only opened and named (the store finds hundreds at start-up).
    std::string file_;
    ResourceStore* store_ = nullptr;
    SceneObject* root_ = nullptr;
    bool read_ = false;
};

} // namespace engine
