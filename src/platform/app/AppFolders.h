#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// Where the game keeps its files on a desktop: the settings (and the local
// services' records) in $XDG_DATA_HOME/sunnyside, the debug log in
// $XDG_STATE_HOME/sunnyside, downloaded files in $XDG_CACHE_HOME/sunnyside,
// each with the usual fallback under $HOME. A --data-dir puts all three under
// that one folder (the cache in its "cache" subfolder), which tests rely on.
struct AppFolders {
    std::filesystem::path data;
    std::filesystem::path state;
    std::filesystem::path cache;

    // Reads the environment through `getenv` (std::getenv when empty).
    using Getenv = std::function<const char*(const char*)>;
    static AppFolders resolve(const std::string& dataDir, const Getenv& getenv = {});

    // The debug log of a windowed run.
    std::filesystem::path logFile() const { return state / "sunnyside.log"; }

    // Makes the folder and any missing parents, each readable by the user alone
    // (0700). Folders that already exist are left as they are. False with a
    // reason naming the folder when one cannot be made.
    static bool ensure(const std::filesystem::path& folder, std::string& error);
};

} // namespace engine
