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

    // How a run ends once everything in it has stopped (threads joined, files flushed and
    // closed, the settings database closed with its log written back).
    enum class Ending {
        // Everything is freed and the status returned: a run inside another program
        // (tests, tools, benchmarks).
        FreeAndReturn,
        // The game's own process: the engine, the physics world and the resource store
        // are left in memory, and main() ends the process with the status (ProcessEnd).
        // Sanitizer builds free and return as above.
        EndProcess,
    };

    // What a caller may add to a run of the game.
    struct Hooks {
        // When set, the settings live in memory only (nothing is read from or
        // written to the data folder's database) and start as this fills them.
        std::function<void(SettingsStore&)> settingsInMemory;
        // Called after every frame of a headless run; the driver's script may be
        // changed there.
        std::function<void(Engine&, HeadlessDriver&)> afterFrame;
        Ending ending = Ending::FreeAndReturn;
    };

    // Returns the process exit status; with Ending::EndProcess a run of the game does not
    // return but ends the process with that status.
    static int main(int argc, char** argv, Bootstrap bootstrap, Ending ending = Ending::FreeAndReturn);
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
