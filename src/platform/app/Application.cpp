#include "platform/app/Application.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/app/AppFolders.h"
#include "platform/app/BuildVersion.h"
#include "platform/app/HeadlessDriver.h"
#include "platform/app/LogFile.h"
#include "platform/app/ProcessEnd.h"
#include "platform/app/WindowPlacement.h"
#include "platform/app/WindowedDriver.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/TemplateDump.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlInputTranslator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Letterbox.h"
#include "platform/render/RenderSystem.h"
#include "platform/sdk/AdMode.h"
#include "platform/sdk/DueNotifications.h"
#include "platform/sdk/GamepadVibrator.h"
#include "platform/sdk/LocalClock.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/LocalServices.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"

namespace engine {

namespace fs = std::filesystem;

fs::path Application::dataFolder(const LaunchOptions& options) { return AppFolders::resolve(options.dataDir).data; }

fs::path Application::assetsFolder(const LaunchOptions& options, const fs::path& executable) {
    if (!options.assetsDir.empty()) return fs::path(options.assetsDir);
    std::error_code ec;
    const fs::path folder = fs::absolute(executable, ec).parent_path();
    // A build tree keeps the store beside the game; an installed game finds it
    // through the prefix it was installed into, as seen from the binary (so a
    // moved installation still works), or as configured.
    std::vector<fs::path> candidates;
    if (!ec) {
        candidates.push_back(folder / "assets");
        candidates.push_back((folder / SUNNYSIDE_INSTALL_DATA_RELATIVE).lexically_normal());
    }
    candidates.emplace_back(SUNNYSIDE_INSTALL_DATA);
    for (const fs::path& candidate : candidates) {
        if (fs::is_directory(candidate / "Scenes", ec)) return candidate;
    }
    return fs::path(SUNNYSIDE_SOURCE_ASSETS);
}

fs::path Application::executablePath(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    return argv0 && *argv0 ? fs::path(argv0) : fs::path("sunnyside");
}

int Application::main(int argc, char** argv, Bootstrap bootstrap, Ending ending) {
    const auto parsed = LaunchOptions::parse(argc, argv);
    if (parsed.helpRequested()) {
        std::cout << LaunchOptions::helpText();
        return 0;
    }
    if (parsed.versionRequested()) {
        std::cout << BuildVersion::text() << "\n";
        return 0;
    }
    if (!parsed.ok()) {
        std::cerr << "sunnyside: " << parsed.error << "\n";
        return 2;
    }
    Hooks hooks;
    hooks.ending = ProcessEnd::freesEverything() ? Ending::FreeAndReturn : ending;
    const int status = run(parsed.options, executablePath(argc > 0 ? argv[0] : nullptr), std::move(bootstrap), hooks);
    if (hooks.ending == Ending::EndProcess) ProcessEnd::now(status);
    return status;
}

namespace {

void startLocalClock(const LaunchOptions& options) {
    if (options.now) {
        const auto& n = *options.now;
        LocalClock::startAt({n.year, n.month, n.day, n.hour, n.minute, 0});
    } else {
        LocalClock::startFromSystem();
    }
}

// sunnyside --due-notifications: show the reminders that have fallen due, and exit.
int deliverDueNotifications(const LaunchOptions& options) {
    startLocalClock(options);
    auto store = SettingsStore::open(Application::dataFolder(options) / "settings.db");
    LocalNotifications notifications(*store, nullptr);
    DueNotifications::deliver(notifications, LocalClock::now(), std::cout);
    return 0;
}

} // namespace

int Application::run(const LaunchOptions& options, const fs::path& executable, Bootstrap bootstrap) {
    return run(options, executable, std::move(bootstrap), Hooks{});
}

int Application::run(const LaunchOptions& options, const fs::path& executable, Bootstrap bootstrap,
                     const Hooks& hooks) {
    if (!options.dumpTemplate.empty()) {
        return TemplateDump::run(assetsFolder(options, executable), options.dumpTemplate, std::cout, std::cerr);
    }
    if (options.dueNotifications) return deliverDueNotifications(options);
    // Everything that can refuse the run is checked before anything starts.
    AdMode adMode;
    {
        std::string error;
        if (!AdMode::parse(options.ads, adMode, error)) {
            std::cerr << "sunnyside: " << error << "\n";
            return 2;
        }
    }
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

    // A windowed run keeps the terminal for what a player should act on (warnings
    // and errors); its whole log goes to a file. Headless runs print as they always have.
    const AppFolders folders = AppFolders::resolve(options.dataDir);
    for (const fs::path& folder : {folders.data, folders.state}) {
        std::string error;
        if (!AppFolders::ensure(folder, error)) Log::playerWarning(error);
    }
    Log::setStderrLevel(options.verbose ? Log::Level::Info : Log::Level::Warning);
    Log::setStderrPlayerOnly(!options.headless && !options.verbose);
    LogFile logFile;
    if (!options.headless) {
        std::string error;
        if (!logFile.open(folders.logFile(), error)) Log::playerWarning(error + " (--verbose prints it here instead)");
        Log::info(BuildVersion::text());
    }

    auto engine = std::make_unique<Engine>();
    engine->setHeadless(options.headless);
    engine->setDirectStage(options.stage.value_or(0));
    if (options.seed) engine->random().seed(*options.seed);
    if (trace) {
        Engine* e = engine.get();
        trace->setClock([e] { return std::make_pair(e->publishedTime(), e->publishedFrame()); });
        trace->attachToLog();
        Trace* t = trace.get();
        engine->setTraceWriter([t](std::string_view kind, const nlohmann::json& fields) { t->write(kind, fields); });
    }
    // Headless runs and --mute open no audio device; their sounds still play on
    // the clock and reach the trace. A window opens its device once the first
    // frame is shown (reaching the sound server must not hold up the window).
    // Vibration rumbles a gamepad in a window.
    auto audio = std::make_unique<AudioSystem>(*engine, options.headless || options.mute
                                                            ? AudioSystem::Output::Silent
                                                            : AudioSystem::Output::DeviceAfterFirstFrame);
    if (options.mute) Log::info("Sound is off (--mute)");
    std::unique_ptr<GamepadVibrator> gamepad;
    if (!options.headless) gamepad = std::make_unique<GamepadVibrator>();
    Vibrator::install(gamepad.get());
    // The 2D physics of the play field; it also turns pointer presses into taps.
    auto physics = std::make_unique<PhysicsWorld>(*engine);
    startLocalClock(options);

    const fs::path& dataDir = folders.data;
    std::unique_ptr<SettingsStore> settingsStore;
    if (hooks.settingsInMemory) {
        settingsStore = SettingsStore::openInMemory();
        hooks.settingsInMemory(*settingsStore);
    } else {
        settingsStore = SettingsStore::open(dataDir / "settings.db");
    }
    {
        Engine* e = engine.get();
        settingsStore->setWriteObserver([e](const std::string& key, const std::string& value) {
            e->record("setting", {{"key", key}, {"value", value}});
        });
    }
    setSettings(settingsStore.get());

    const fs::path assets = assetsFolder(options, executable);
    Log::info("Resource store: " + assets.string() + "; data folder: " + dataDir.string());
    auto resourceStore = std::make_unique<ResourceStore>(*engine, assets);
    ResourceStore::setCurrent(resourceStore.get());

    // The outside services' stand-ins, installed for the game to find.
    std::filesystem::path cacheDir = folders.cache;
    if (std::string error; !AppFolders::ensure(cacheDir, error)) {
        Log::playerWarning(error + "; videos are not kept");
        cacheDir.clear();
    }
    auto services = std::make_unique<LocalServices>(
        *engine, *settingsStore,
        LocalServices::Config{dataDir, cacheDir, adMode, options.seed.value_or(1), options.offline});
    services->services().crossPromotionUrl = options.cpUrl;

    // Takes everything down in order (the scene before the systems it uses, the
    // engine before the settings it writes to), on every way out of the run. The
    // physics world, the resource store and the engine hold only memory once the
    // engine has shut down (its scene destroyed, its threads joined): a run that ends
    // the process leaves them to the process's end instead of freeing them.
    const bool leaveMemory = hooks.ending == Ending::EndProcess && !ProcessEnd::freesEverything();
    auto freeOrLeave = [leaveMemory](auto& owner) {
        if (leaveMemory) {
            (void)owner.release();
        } else {
            owner.reset();
        }
    };
    auto finish = [&](int status) {
        gamepad.reset();
        audio.reset();
        engine->shutdown();
        freeOrLeave(physics);
        services.reset();
        ResourceStore::setCurrent(nullptr);
        freeOrLeave(resourceStore);
        setSettings(nullptr);
        freeOrLeave(engine);
        settingsStore.reset();
        return status;
    };

    // A trace that could not be written is a failed run, whatever else happened.
    auto traceStatus = [&](int status) {
        if (trace && !trace->good()) {
            std::cerr << "sunnyside: --trace: " << trace->error() << "\n";
            return status == 0 ? 1 : status;
        }
        return status;
    };

    if (bootstrap) {
        try {
            bootstrap(*engine);
        } catch (const StartError& e) {
            std::cerr << "sunnyside: " << e.what() << "\n";
            return traceStatus(finish(1));
        }
    }

    const int width = options.width.value_or(540);
    const int height = options.height.value_or(960);
    const bool screenshot = !options.screenshotFile.empty() && options.screenshotAt;
    if (screenshot) engine->system<RenderSystem>().requestScreenshot(options.screenshotFile, *options.screenshotAt);
    int refused = 0; // set when the run cannot start; the drivers are gone before the teardown
    if (options.headless) {
        HeadlessDriver::Settings hs;
        hs.frameStep = options.frameDtGiven ? secondsToTicks(options.frameDt) : kTicksPerSecond / 30;
        if (hs.frameStep <= 0) {
            std::cerr << "sunnyside: --frame-dt: too small for the clock\n";
            return traceStatus(finish(2));
        }
        if (options.seconds) hs.stopAfter = secondsToTicks(*options.seconds);
        if (options.frames) hs.stopAfterFrames = *options.frames;
        // The screen the game sees is the picture of a window of that size.
        const PixelRect picture = Letterbox::fit(width, height);
        engine->system<Input>().setScreenSize(static_cast<int>(picture.w), static_cast<int>(picture.h));
        HeadlessDriver driver(*engine, hs);
        driver.setScript(std::move(script));
        if (!options.inputFile.empty()) driver.setScriptName(options.inputFile);
        if (hooks.afterFrame) driver.setAfterFrame([&](Engine& e) { hooks.afterFrame(e, driver); });
        if (screenshot) {
            std::string error;
            if (!engine->system<RenderSystem>().useOffscreen(width, height, error)) {
                std::cerr << "sunnyside: --screenshot: " << error << "\n";
                refused = 1;
            }
            // With no stop condition the run ends once the picture is written.
            if (!hs.stopAfter && !hs.stopAfterFrames) {
                const RenderSystem* render = &engine->system<RenderSystem>();
                driver.setStopWhen([render] { return render->screenshotState() != RenderSystem::ShotState::Pending; });
            }
        }
        if (!refused) {
            driver.run();
            if (!driver.error().empty()) {
                std::cerr << "sunnyside: " << driver.error() << "\n";
                refused = 2;
            }
        }
    } else {
        // The window comes back as it was left, unless the command line says otherwise.
        const WindowPlacement remembered = WindowPlacement::load(*settingsStore);
        WindowedDriver::Settings ws;
        ws.width = options.width || !remembered.width ? width : *remembered.width;
        ws.height = options.width || !remembered.height ? height : *remembered.height;
        ws.x = remembered.x;
        ws.y = remembered.y;
        ws.fullscreen = options.fullscreen || (remembered.fullScreen && !options.windowed);
        WindowedDriver driver(*engine, ws);
        if (!script.empty()) driver.setScript(std::move(script), options.inputFile);
        std::string error;
        if (driver.open(error)) {
            std::optional<Ticks> stop;
            if (options.seconds) stop = secondsToTicks(*options.seconds);
            driver.run(stop);
            driver.placement().save(*settingsStore);
        } else {
            std::cerr << error << "\n";
            refused = 1;
        }
    }
    if (refused) return traceStatus(finish(refused));
    // However the run ends, the game hears "app paused" first.
    engine->reportPauseBeforeLeaving();

    int status = 0;
    if (screenshot) {
        const RenderSystem& render = engine->system<RenderSystem>();
        if (render.screenshotState() == RenderSystem::ShotState::Pending) {
            std::cerr << "sunnyside: --screenshot: the run ended at " << engine->time().unscaledTime()
                      << " s, before the frame at " << *options.screenshotAt << " s was drawn\n";
            status = 1;
        } else if (render.screenshotState() == RenderSystem::ShotState::Failed) {
            std::cerr << "sunnyside: --screenshot: " << render.screenshotError() << "\n";
            status = 1;
        }
    }

    status = finish(status);
    if (trace) trace->close();
    return traceStatus(status);
}

} // namespace engine
