/*
 * Plays one plan as a whole run of the game within this process. It seeds fresh settings, writes
 * the input script, runs the game headless with an EggWatch joined to it, and fills in what the
 * watch left open in the result. The order matters: settings and script must be on disk before the
 * game starts, and the stored stage is read once it has ended.
 */
#include "StageAttempt.h"

#include <fstream>

#include "EggWatch.h"
#include "platform/app/Application.h"
#include "platform/app/LaunchOptions.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/SettingsStore.h"

namespace solver {

namespace fs = std::filesystem;

namespace {

// The counts that make the next eligible start a sticky-wall or a black-out stage.
constexpr int kStickyTrigger = 4;
constexpr int kBlackOutTrigger = 7;

} // namespace

void StageAttempt::seedSettings(const fs::path& file, const StageSetup& setup) {
    fs::create_directories(file.parent_path());
    seedSettings(*engine::SettingsStore::open(file), setup);
}

// The counts are written only for the modes asked for; otherwise the store keeps what it had,
// which after run() has cleared the data folder is nothing.
void StageAttempt::seedSettings(engine::SettingsStore& store, const StageSetup& setup) {
    store.setInt("Stage", setup.stage);
    if (setup.blackOut) {
        store.setInt("BlackOut", kBlackOutTrigger);
        store.setInt("LatestBlackOut", kBlackOutTrigger);
    }
    if (setup.sticky) {
        store.setInt("StickyWall", kStickyTrigger);
        store.setInt("LatestStickyWall", kStickyTrigger);
    }
}

AttemptResult StageAttempt::run(const StageSetup& setup, const PressPlan& plan, const fs::path& workFolder) {
    AttemptResult result;
    const fs::path data = workFolder / "data";
    fs::remove_all(data);
    seedSettings(data / "settings.db", setup);
    const fs::path input = workFolder / "plan.input";
    {
        // The inner scope closes the stream, so the script is complete before the game is given
        // its path.
        std::ofstream out(input, std::ios::trunc);
        out << (setup.script.empty() ? plan.script() : setup.script);
    }

    engine::LaunchOptions options;
    options.headless = true;
    // Through the menu no stage is passed, and the number reaches the game only by way of the
    // seeded settings.
    if (!setup.throughMenu) options.stage = setup.stage;
    options.seconds = setup.seconds;
    options.dataDir = data.string();
    options.inputFile = input.string();
    options.traceFile = (workFolder / "trace.jsonl").string();

    EggWatch::Rules rules;
    rules.stopOnCrack = setup.stopEarly;
    rules.seeSolid = setup.seeSolid;
    rules.lastPress = plan.end();
    // A limit this long keeps the stillness rule from ending a run that is meant to play on.
    if (!setup.stopEarly) rules.stillSeconds = 1e9;
    // Declared outside the callback because the engine is handed the object itself, which has to
    // live until the run returns.
    std::unique_ptr<EggWatch> watch;
    const int status = engine::Application::run(options, setup.executable, [&](engine::Engine& engine) {
        // The scene the game itself builds at launch.
        engine::ResourceStore* store = engine::ResourceStore::current();
        engine::Template* scene = store ? store->findTemplate("Scenes/Main") : nullptr;
        if (!scene) {
            engine::Log::error("The scene \"Scenes/Main\" is missing from the resource store");
            return;
        }
        scene->instantiate(nullptr, true);
        watch = std::make_unique<EggWatch>(engine, rules, result);
        engine.join(engine::SystemSlot::Observer, *watch);
    });
    // A missing scene leaves the watch null, so such a run doesn't count even if the status is 0.
    result.ran = status == 0 && watch != nullptr;
    if (result.ending.empty()) result.ending = "time";
    result.storedStage = engine::SettingsStore::open(data / "settings.db")->getInt("Stage");
    return result;
}

} // namespace solver
