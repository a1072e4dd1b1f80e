#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/assets/LoadContext.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/render/SpriteAsset.h"

namespace engine {

class Engine;
class Scene;
class SceneObject;
class Template;

// The game's resources, found by resource path without extension below a root
// folder (build/assets in a run): object templates "Prefabs/.../Name.json", sound
// clips .wav / .ogg and sprites .svg / .png. A lookup asks for one kind; a path
// holding another kind counts as not found.
//
// A template is found once and kept: every later lookup hands out the same
// Template. findTemplate reads its file at once; lookUpTemplate only finds the file,
// which is read when the tree is first asked for or copied (the stage manager finds
// all 205 stages at start-up and plays a few). A broken template file is reported
// once, when read, through Log::error (its path, the place in the file and the
// reason); findTemplate then counts it as not found.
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
    // The template at `path` with its file not read yet, unless an earlier lookup
    // read it; null when the path is unsafe or holds no template file. Its tree is
    // null if the file turns out to be broken.
    Template* lookUpTemplate(std::string_view path);
    const AudioClipAsset* findClip(std::string_view path);
    const SpriteAsset* findSprite(std::string_view path);

    // The file holding the resource at `path` of this kind, if there is one. No parsing.
    // A file once found is remembered (templates name the same pictures many times);
    // a path not found is looked for again each time. From its second lookup on, a
    // folder's regular files are taken from one listing of it (the stage manager
    // looks up 205 stages in one folder); a name the listing lacks is still looked
    // for on the disk, so a file added later is found.
    std::optional<std::filesystem::path> fileOf(std::string_view path, AssetKind kind) const;
    // The same file as text, kept by the store (null when there is none): for callers
    // that only open or name it, without a path's list of parts.
    const std::string* fileNameOf(std::string_view path, AssetKind kind) const;

    // Why `path` may not name a resource ("" when it may): it must be relative,
    // use '/' only, and have no empty, "." or ".." parts, so it cannot leave the root.
    static std::string pathProblem(std::string_view path);

private:
    friend class Template;

    bool usable(std::string_view path, const char* what) const;
    struct FoundFile;
    const FoundFile* foundFile(std::string_view path, AssetKind kind) const;
    struct FolderListing;
    // The listing of the folder `name`, read on the folder's second lookup.
    const FolderListing& listingOf(std::string_view name) const;
    // Reads and builds the tree of the template at `path` from `file`; null, after
    // reporting it, when the file is broken.
    SceneObject* buildTree(const std::string& path, const std::string& file);

    Engine& engine_;
    std::filesystem::path root_;
    std::unique_ptr<Scene> scene_;
    // Looks names up as text views, without making a string of them.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // Every template found, read or not.
    std::unordered_map<std::string, std::shared_ptr<Template>, NameHash, std::equal_to<>> templates_;
    // Kind digit + resource path -> its file, as text; the path is made on the first ask for one.
    struct FoundFile {
        std::string name;
        mutable std::optional<std::filesystem::path> path;
    };
    mutable std::unordered_map<std::string, FoundFile, NameHash, std::equal_to<>> files_;
    // The key of the file being looked up, kept so that a lookup of a file found
    // before asks for no memory.
    mutable std::string key_;
    struct FolderListing {
        int lookups = 0;
        bool read = false;
        std::unordered_set<std::string, NameHash, std::equal_to<>> files; // regular files only, by name
    };
    // Folder name -> its listing.
    mutable std::unordered_map<std::string, FolderListing, NameHash, std::equal_to<>> folders_;
    std::unordered_map<std::string, std::unique_ptr<AudioClipAsset>> clips_;
    std::unordered_map<std::string, std::unique_ptr<SpriteAsset>> sprites_;
};

} // namespace engine
