/*
 * Turns the command line into one run of the game and returns its exit status. The options are
 * parsed and checked first, then the engine, clock, settings and resource store are set up in that
 * order. The bootstrap callback fills the engine before a headless or windowed driver runs it.
 * Teardown follows a fixed order, because the pieces hold plain pointers and references to one
 * another.
 */
#include "platform/Application.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <system_error>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/InputScript.h"
#include "platform/Log.h"
#include "platform/ResourceStore.h"
#include "platform/Settings.h"
#include "platform/SettingsStore.h"
#include "platform/TemplateDump.h"
#include "platform/Trace.h"
#include "platform/WindowedDriver.h"
#include "platform/services/LocalClock.h"

namespace engine {

namespace fs = std::filesystem;

// The first match wins: the option, XDG_DATA_HOME, HOME, then the current folder. An empty
// variable counts as unset. With only HOME=/home/sam the result is
// /home/sam/.local/share/sunnyside.
fs::path Application::dataFolder(const LaunchOptions& options) {
    if (!options.dataDir.empty()) return fs::path(options.dataDir);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "sunnyside";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "sunnyside";
    return fs::current_path() / "sunnyside-data";
}

// An explicit option is taken without checking that the folder exists. Otherwise "assets" beside
// the executable is used if it is a directory, and failing that the path fixed at build time.
fs::path Application::assetsFolder(const LaunchOptions& options, const fs::path& executable) {
    if (!options.assetsDir.empty()) return fs::path(options.assetsDir);
    std::error_code ec;
    const fs::path beside = fs::absolute(executable, ec).parent_path() / "assets";
    if (!ec && fs::is_directory(beside, ec)) return beside;
    return fs::path(SUNNYSIDE_SOURCE_ASSETS);
}

int Application::main(int argc, char** argv, Bootstrap bootstrap) {
    const auto parsed = LaunchOptions::parse(argc, argv);
    if (parsed.helpRequested()) {
        std::cout << LaunchOptions::helpText();
        return 0;
    }
    if (!parsed.ok()) {
        std::cerr << "sunnyside: " << parsed.error << "\n";
        return 2;
    }
    return run(parsed.options, argc > 0 ? fs::path(argv[0]) : fs::path("sunnyside"), std::move(bootstrap));
}

// Returns 0 after a finished run, 1 when no display or window can be had, and 2 for an unusable
// option or input file. A template dump returns its own status and starts no engine.
int Application::run(const LaunchOptions& options, const fs::path& executable, Bootstrap bootstrap) {
    if (!options.dumpTemplate.empty()) {
        return TemplateDump::run(assetsFolder(options, executable), options.dumpTemplate, std::cout, std::cerr);
    }
    // Everything that can refuse the run is checked before anything starts.
    std::vector<ScriptEvent> script;
    if (!options.inputFile.empty()) {
        auto result = InputScript::parseFile(options.inputFile);
        if (!result.ok()) {
            std::cerr << "sunnyside: " << result.error << "\n";
            return 2;
        }
        script = std::move(result.events);
    }
    if (!options.headless) {
        std::string reason;
        if (!WindowedDriver::displayAvailable(reason)) {
            std::cerr << reason << "\n";
            return 1;
        }
    }
    std::unique_ptr<Trace> trace;
    if (!options.traceFile.empty()) {
        std::string error;
        trace = Trace::open(options.traceFile, error);
        if (!trace) {
            std::cerr << "sunnyside: --trace: " << error << "\n";
            return 2;
        }
    }

    Log::setStderrLevel(options.headless ? Log::Level::Warning : Log::Level::Info);

    auto engine = std::make_unique<Engine>();
    engine->setHeadless(options.headless);
    if (options.seed) engine->random().seed(*options.seed);
    if (trace) {
        // The callbacks hold raw pointers. The trace is declared before the engine, so it is
        // destroyed after it, on early returns too, and the engine's trace writer keeps a valid
        // target.
        Engine* e = engine.get();
        trace->setClock([e] { return std::make_pair(e->publishedTime(), e->publishedFrame()); });
        trace->attachToLog();
        Trace* t = trace.get();
        engine->setTraceWriter([t](std::string_view kind, const nlohmann::json& fields) { t->write(kind, fields); });
    }
    // A given start time has no seconds field, so the clock starts at second 0 of that minute.
    if (options.now) {
        const auto& n = *options.now;
        LocalClock::startAt({n.year, n.month, n.day, n.hour, n.minute, 0});
    } else {
        LocalClock::startFromSystem();
    }

    const fs::path dataDir = dataFolder(options);
    auto settingsStore = SettingsStore::open(dataDir / "settings.db");
    {
        Engine* e = engine.get();
        settingsStore->setWriteObserver([e](const std::string& key, const std::string& value) {
            e->record("setting", {{"key", key}, {"value", value}});
        });
    }
    // The global accessor only borrows the store, which this function owns. It must be set before
    // the bootstrap, whose code may read settings.
    setSettings(settingsStore.get());

    const fs::path assets = assetsFolder(options, executable);
    Log::info("Resource store: " + assets.string() + "; data folder: " + dataDir.string());
    auto resources = std::make_unique<ResourceStore>(*engine, assets);
    ResourceStore::setCurrent(resources.get());

    if (bootstrap) bootstrap(*engine);

    const int width = options.width.value_or(540);
    const int height = options.height.value_or(960);
    if (options.headless) {
        HeadlessDriver::Settings hs;
        // Without --frame-dt a frame lasts a thirtieth of a second. A tiny value can convert to
        // zero ticks, with which time would never advance, so that is refused.
        hs.frameStep = options.frameDtGiven ? secondsToTicks(options.frameDt) : kTicksPerSecond / 30;
        if (hs.frameStep <= 0) {
            std::cerr << "sunnyside: --frame-dt: too small for the clock\n";
            return 2;
        }
        if (options.seconds) hs.stopAfter = secondsToTicks(*options.seconds);
        if (options.frames) hs.stopAfterFrames = *options.frames;
        HeadlessDriver driver(*engine, hs);
        driver.setScript(std::move(script));
        (void)width;
        (void)height;
        driver.run();
    } else {
        WindowedDriver::Settings ws;
        ws.width = width;
        ws.height = height;
        // If both flags are given, windowed wins over fullscreen.
        ws.fullscreen = options.fullscreen && !options.windowed;
        WindowedDriver driver(*engine, ws);
        std::string error;
        if (!driver.open(error)) {
            std::cerr << error << "\n";
            return 1;
        }
        std::optional<Ticks> stop;
        if (options.seconds) stop = secondsToTicks(*options.seconds);
        driver.run(stop);
    }

    // Shutdown comes first, while settings and resources are still installed for code that runs as
    // the game ends. The global settings pointer is then cleared before its store is freed.
    engine->shutdown();
    setSettings(nullptr);
    resources.reset(); // its dormant scene goes before the engine
    engine.reset();
    settingsStore.reset();
    return 0;
}

} // namespace engine
