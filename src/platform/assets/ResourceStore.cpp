/*
 * Finds templates, sound clips and sprites by resource path below one root folder and keeps what
 * it found. The look-ups come together in foundFile, which checks the path, tries the extensions
 * of the asset kind and remembers the file; the find methods then make one asset object per path
 * and hand out pointers the store owns. Only successes are remembered. Template files are read
 * into objects by buildTree, inside a scene the store holds for them.
 */
#include "platform/assets/ResourceStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/assets/Template.h"
#include "platform/assets/TemplateError.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Not owned; the destructor clears it when it points to the store going away.
ResourceStore* g_current = nullptr;

// The order is the order of preference: with both Tap.wav and Tap.ogg on the disk, the .wav is
// taken. The lists are static because a reference to them is returned.
const std::initializer_list<const char*>& extensionsOf(AssetKind kind) {
    static const std::initializer_list<const char*> templates = {".json"};
    static const std::initializer_list<const char*> clips = {".wav", ".ogg"};
    static const std::initializer_list<const char*> sprites = {".svg", ".png"};
    switch (kind) {
        case AssetKind::Template: return templates;
        case AssetKind::AudioClip: return clips;
        case AssetKind::Sprite: break;
    }
    return sprites;
}

// The whole file in one read: the store reads a few hundred templates at start-up,
// and a stream's buffers and character-wise copies cost more than the reading.
bool readWhole(const std::string& file, std::string& text) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok) {
        // With room behind it, the template reader reads the text where it lies.
        text.reserve(static_cast<std::size_t>(info.st_size) + TemplateLoader::kReadPadding);
        text.resize(static_cast<std::size_t>(info.st_size));
    }
    std::size_t done = 0;
    // One read may bring less than was asked for, so it goes on from where the last one stopped; a
    // read interrupted by a signal is simply tried again.
    while (ok && done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // a file that shrank while read keeps what was there
        done += static_cast<std::size_t>(n);
    }
    // Cuts off what was never filled, and leaves the text empty when the size could not be told.
    text.resize(done);
    ::close(fd);
    return ok;
}

// The file's name without its folder and its last extension, as path::stem gives it
// ("Stage12" of ".../Stage12.json"; a name that starts with its only dot keeps it).
std::string stemOf(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    if (name == "." || name == "..") return std::string(name);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "Stage.old.json" gives "Stage.old".
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

} // namespace

ResourceStore::ResourceStore(Engine& engine, fs::path root)
    : engine_(engine), root_(std::move(root)), scene_(std::make_unique<Scene>(engine, true)) {}

ResourceStore::~ResourceStore() {
    if (g_current == this) g_current = nullptr;
    // buildTree reads its objects into scene_, so the templates are let go while that scene still
    // exists.
    templates_.clear();
    scene_.reset();
}

ResourceStore* ResourceStore::current() { return g_current; }
void ResourceStore::setCurrent(ResourceStore* store) { g_current = store; }

// Gives an empty string for a usable path, otherwise the reason for the log. The path is later
// appended to the root as plain text, so nothing after this check would catch a part that climbs
// out of the folder.
std::string ResourceStore::pathProblem(std::string_view path) {
    if (path.empty()) return "the resource path is empty";
    if (path.find('\\') != std::string_view::npos)
        return "the resource path \"" + std::string(path) + "\" contains '\\'";
    // The disk calls take C strings, which would end at the NUL and look up a shorter name than
    // the one asked for.
    if (path.find('\0') != std::string_view::npos) return "the resource path contains a NUL character";
    if (path.front() == '/') return "the resource path \"" + std::string(path) + "\" is absolute";
    std::string_view rest = path;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // A slash at either end or a doubled one shows up as an empty part: "Stages/" yields
        // "Stages", then "", and is refused.
        if (part.empty() || part == "." || part == "..") {
            return "the resource path \"" + std::string(path) + "\" has an empty, \".\" or \"..\" part";
        }
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return {};
}

// Logs the reason, unlike foundFile, which turns the same paths away silently.
bool ResourceStore::usable(std::string_view path, const char* what) const {
    const std::string problem = pathProblem(path);
    if (problem.empty()) return true;
    Log::error(std::string("Resource store: cannot look up the ") + what + ": " + problem);
    return false;
}

std::optional<fs::path> ResourceStore::fileOf(std::string_view path, AssetKind kind) const {
    const FoundFile* found = foundFile(path, kind);
    if (!found) return std::nullopt;
    // The path object is made on the first request only, since callers of fileNameOf do without
    // it.
    if (!found->path) found->path.emplace(found->name);
    return *found->path;
}

const std::string* ResourceStore::fileNameOf(std::string_view path, AssetKind kind) const {
    const FoundFile* found = foundFile(path, kind);
    return found ? &found->name : nullptr;
}

// Though const, this changes key_, files_ and folders_, so two threads must not look things up in
// the same store at once.
const ResourceStore::FoundFile* ResourceStore::foundFile(std::string_view path, AssetKind kind) const {
    // The kind leads the key as a digit, so a clip and a sprite may share a path: "1Tap" and
    // "2Tap" are separate entries.
    key_.assign(1, static_cast<char>('0' + static_cast<int>(kind)));
    key_.append(path);
    if (auto it = files_.find(key_); it != files_.end()) return &it->second;
    if (!pathProblem(path).empty()) return nullptr;
    // The name is put together as text: the stage manager looks up 205 stages at
    // start-up, and path arithmetic cost more than the look at the disk.
    std::string name;
    name.reserve(root_.native().size() + 1 + path.size() + 4);
    name = root_.native();
    if (!name.empty() && name.back() != '/') name += '/';
    name.append(path);
    // The length before the extension, to which the name is cut back for each try.
    const std::size_t stem = name.size();
    // A name with no folder part (a store rooted at "") is only looked for on the disk.
    const std::size_t slash = name.rfind('/');
    // The folder is that of the full name, not just the root: for "Stages/Stage12" it ends in
    // "/Stages", and the listing is asked for "Stage12.json".
    const FolderListing* folder =
        slash == std::string::npos ? nullptr : &listingOf(std::string_view(name).substr(0, slash));
    for (const char* ext : extensionsOf(kind)) {
        name.resize(stem);
        name.append(ext);
        struct stat info {};
        // A listing can only say yes. A name it lacks still goes to stat, which follows links and
        // also finds files added after the listing was read; S_ISREG keeps out folders that happen
        // to have a fitting name.
        if ((folder && folder->read && folder->files.contains(std::string_view(name).substr(slash + 1))) ||
            (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode))) {
            return &files_.emplace(key_, FoundFile{std::move(name), std::nullopt}).first->second;
        }
    }
    // The miss is not stored, so a file that appears later can still be found.
    return nullptr;
}

const ResourceStore::FolderListing& ResourceStore::listingOf(std::string_view name) const {
    auto it = folders_.find(name);
    if (it == folders_.end()) it = folders_.emplace(std::string(name), FolderListing{}).first;
    FolderListing& folder = it->second;
    // A folder looked in once costs one look at the disk; a second look lists it.
    if (!folder.read && ++folder.lookups >= 2) {
        // Set before opening, so a folder that cannot be opened is not tried again; its listing
        // stays empty and stat decides.
        folder.read = true;
        if (DIR* dir = ::opendir(it->first.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                // A link or an entry of unknown type is left to the look at the disk.
                if (entry->d_type == DT_REG) folder.files.emplace(entry->d_name);
            }
            ::closedir(dir);
        }
    }
    return folder;
}

// Gives the template as soon as its file is found, without asking for its tree; findTemplate adds
// that demand.
Template* ResourceStore::lookUpTemplate(std::string_view path) {
    if (auto it = templates_.find(path); it != templates_.end()) return it->second.get();
    if (!usable(path, "template")) return nullptr;
    const std::string* file = fileNameOf(path, AssetKind::Template);
    if (!file) return nullptr;
    auto made = std::make_shared<Template>(*this, std::string(path), *file);
    // Taken before the pointer is moved into the map, as it is needed for the key and the result.
    Template* raw = made.get();
    templates_.emplace(raw->path(), std::move(made));
    return raw;
}

Template* ResourceStore::findTemplate(std::string_view path) {
    Template* found = lookUpTemplate(path);
    // A template without a tree counts as not found here but stays in templates_, so
    // lookUpTemplate still returns it.
    return found && found->tree() ? found : nullptr;
}

// Exceptions derived from std::exception end here as a log entry and a null result, so a broken
// file costs its template and not the caller.
SceneObject* ResourceStore::buildTree(const std::string& path, const std::string& file) {
    try {
        std::string text;
        // Thrown to the handler below, so an unreadable file is reported in the same form as a
        // broken one, with "/" as the place.
        if (!readWhole(file, text)) throw TemplateError("/", "the file cannot be read");
        TemplateLoader loader(*scene_, this);
        return &loader.read(text, stemOf(file));
    } catch (const TemplateError& e) {
        Log::error("Template " + path + " (" + file + ") is broken at " + e.where() + ": " + e.reason());
    } catch (const std::exception& e) {
        Log::error("Template " + path + " (" + file + ") could not be read: " + e.what());
    }
    return nullptr;
}

const AudioClipAsset* ResourceStore::findClip(std::string_view path) {
    const std::string key(path);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second.get();
    if (!usable(path, "sound clip")) return nullptr;
    auto file = fileOf(path, AssetKind::AudioClip);
    if (!file) return nullptr;
    // Holds just the resource path and the file; the sound itself is not read here. Being
    // allocated on its own, the clip keeps its address when the map grows.
    auto clip = std::make_unique<AudioClipAsset>(AudioClipAsset{key, *file});
    const AudioClipAsset* raw = clip.get();
    clips_.emplace(key, std::move(clip));
    return raw;
}

// Works as findClip does, with a map of its own; an .svg is taken before a .png of the same name.
const SpriteAsset* ResourceStore::findSprite(std::string_view path) {
    const std::string key(path);
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second.get();
    if (!usable(path, "sprite")) return nullptr;
    auto file = fileOf(path, AssetKind::Sprite);
    if (!file) return nullptr;
    auto sprite = std::make_unique<SpriteAsset>(SpriteAsset{key, *file});
    const SpriteAsset* raw = sprite.get();
    sprites_.emplace(key, std::move(sprite));
    return raw;
}

} // namespace engine
