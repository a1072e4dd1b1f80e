#include "launcher/GameLibrary.h"

#include <dlfcn.h>

#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

std::vector<fs::path> GameLibrary::places(const fs::path& program) {
    const fs::path folder = program.parent_path();
    std::vector<fs::path> out{folder / kFileName};
#ifdef SUNNYSIDE_GAME_LIBRARY_FROM_BIN
    out.push_back((folder / SUNNYSIDE_GAME_LIBRARY_FROM_BIN / kFileName).lexically_normal());
#endif
    return out;
}

GameEntry GameLibrary::open(const std::vector<fs::path>& places, std::string& error) {
    for (const fs::path& file : places) {
        std::error_code ec;
        if (!fs::exists(file, ec)) continue;
        // Bound at once, as the game's own libraries are: a library that cannot be
        // bound fails here, before anything of the game has run.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = "cannot load the game library " + file.string() + ": " + (why ? why : "unknown reason");
            return nullptr;
        }
        auto entry = reinterpret_cast<GameEntry>(dlsym(handle, kGameEntryName));
        if (!entry) {
            error = "the game library " + file.string() + " has no function " + kGameEntryName;
            dlclose(handle);
        }
        // The first library found is the game's; a broken one is reported, not skipped.
        return entry;
    }
    error = std::string("the game library ") + kFileName + " is not installed (looked for";
    for (size_t i = 0; i < places.size(); ++i) error += (i ? ", " : " ") + places[i].string();
    error += ")";
    return nullptr;
}

} // namespace launcher
