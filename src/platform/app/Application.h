#pragma once

#include <filesystem>
#include <functional>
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

    // $XDG_DATA_HOME/sunnyside, else ~/.local/share/sunnyside, unless --data-dir says otherwise.
    static std::filesystem::path dataFolder(const LaunchOptions& options);
    // --assets, else "assets" beside the executable, else the source tree's assets folder.
    static std::filesystem::path assetsFolder(const LaunchOptions& options, const std::filesystem::path& executable);
};

} // namespace engine
