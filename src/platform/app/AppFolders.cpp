#include "platform/app/AppFolders.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The base folder from an XDG variable, else $HOME plus the fallback. A relative
// value is not a base folder (the XDG rules say to ignore it).
fs::path baseFolder(const AppFolders::Getenv& getenv, const char* variable, const char* fallback) {
    if (const char* value = getenv(variable); value && *value && fs::path(value).is_absolute()) return fs::path(value);
    if (const char* home = getenv("HOME"); home && *home) return fs::path(home) / fallback;
    return fs::current_path() / "sunnyside-files" / fallback;
}

} // namespace

AppFolders AppFolders::resolve(const std::string& dataDir, const Getenv& getenv) {
    if (!dataDir.empty()) {
        const fs::path dir(dataDir);
        return {dir, dir, dir / "cache"};
    }
    const Getenv get = getenv ? getenv : Getenv([](const char* name) { return std::getenv(name); });
    return {baseFolder(get, "XDG_DATA_HOME", ".local/share") / "sunnyside",
            baseFolder(get, "XDG_STATE_HOME", ".local/state") / "sunnyside",
            baseFolder(get, "XDG_CACHE_HOME", ".cache") / "sunnyside"};
}

bool AppFolders::ensure(const fs::path& folder, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // Parents first, each made with mkdir's own mode so no folder is ever open to others.
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            error = it->string() + ": cannot make the folder: " + std::strerror(errno);
            return false;
        }
    }
    if (!fs::is_directory(folder, ec)) {
        error = folder.string() + ": is not a folder";
        return false;
    }
    return true;
}

} // namespace engine
