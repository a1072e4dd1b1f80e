#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/app/LaunchOptions.h"

namespace engine {

class Engine;
class HeadlessDriver;
class SettingsStore;

// One run of the game: reads the launch options, sets up the settings store,
// the trace, the resource store and the engine's systems, hands the engine to
// the game to build its scene, and runs the windowed or the headless driver.
class Application {
public:
    using Bootstrap = std::function<void(Engine&)>;
    // Thrown by a bootstrap that cannot build the game (its main scene is missing or
    // broken): the run ends before the first frame with exit status 1 and the message.
    class StartError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // What a content tool may add to a run of the game.
    struct Hooks {
        // When set, the settings live in memory only (nothing is read from or
        // written to the data folder's database) and start as this fills them.
        std::function<void(SettingsStore&)> settingsInMemory;
        // Called after every frame of a headless run; the driver's script may be
        // changed there.
        std::function<void(Engine&, HeadlessDriver&)> afterFrame;
    };

    // Returns the process exit status.
    static int main(int argc, char** argv, Bootstrap bootstrap);
    static int run(const LaunchOptions& options, const std::filesystem::path& executable, Bootstrap bootstrap);
    static int run(const LaunchOptions& options, const std::filesystem::path& executable, Bootstrap bootstrap,
                   const Hooks& hooks);

    // $XDG_DATA_HOME/sunnyside, else ~/.local/share/sunnyside, unless --data-dir says otherwise (see AppFolders).
    static std::filesystem::path dataFolder(const LaunchOptions& options);
    // --assets, else "assets" beside the executable (a build tree), else the
    // installed store (share/sunnyside under the prefix, found from the
    // executable's folder, then at the configured prefix), else the source
    // tree's assets folder.
    static std::filesystem::path assetsFolder(const LaunchOptions& options, const std::filesystem::path& executable);
    // The running program's own file (argv[0] when the system cannot say).
    static std::filesystem::path executablePath(const char* argv0);
};

} // namespace engine
