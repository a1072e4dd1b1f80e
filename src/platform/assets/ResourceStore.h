#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/assets/LoadContext.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/render/SpriteAsset.h"

namespace engine {

class Engine;
class Scene;
class Template;

// The game's resources, found by resource path without extension below a root
// folder (build/assets in a run): object templates "Prefabs/.../Name.json", sound
// clips .wav / .ogg and sprites .svg / .png. A lookup asks for one kind; a path
// holding another kind counts as not found.
//
// A template is read on its first lookup and kept: every later lookup hands out the
// same Template. A broken template file is reported once through Log::error (its
// path, the place in the file and the reason) and then counts as not found.
// Templates live in a dormant scene owned by the store, so they never run; the
// store must therefore go before the Engine it was made with.
class ResourceStore {
public:
    ResourceStore(Engine& engine, std::filesystem::path root);
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    // The store the game loads from; null until one is set. setCurrent does not
    // take ownership, and a store that is destroyed stops being current.
    static ResourceStore* current();
    static void setCurrent(ResourceStore* store);

    const std::filesystem::path& root() const { return root_; }
    Engine& engine() const { return engine_; }
    // The dormant scene the templates live in.
    Scene& templateScene() const { return *scene_; }

    // Null when the path is unsafe, holds no resource of the kind or is broken.
    Template* findTemplate(std::string_view path);
    const AudioClipAsset* findClip(std::string_view path);
    const SpriteAsset* findSprite(std::string_view path);

    // The file holding the resource at `path` of this kind, if there is one. No parsing.
    // A file once found is remembered (templates name the same pictures many times);
    // a path not found is looked for again each time.
    std::optional<std::filesystem::path> fileOf(std::string_view path, AssetKind kind) const;

    // Why `path` may not name a resource ("" when it may): it must be relative,
    // use '/' only, and have no empty, "." or ".." parts, so it cannot leave the root.
    static std::string pathProblem(std::string_view path);

private:
    bool usable(std::string_view path, const char* what) const;

    Engine& engine_;
    std::filesystem::path root_;
    std::unique_ptr<Scene> scene_;
    // A null entry: the file was broken and has been reported.
    std::unordered_map<std::string, std::unique_ptr<Template>> templates_;
    // Kind digit + resource path -> its file.
    mutable std::unordered_map<std::string, std::filesystem::path> files_;
    std::unordered_map<std::string, std::unique_ptr<AudioClipAsset>> clips_;
    std::unordered_map<std::string, std::unique_ptr<SpriteAsset>> sprites_;
};

} // namespace engine
