#include "launcher/GameEntry.h"
#include "platform/app/Application.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

// The scene is data: the managers and their settings come from this template,
// whose copy is the game's scene. The screen manager in it starts everything else.
constexpr const char* kScene = "Scenes/Main";

void buildScene(engine::Engine&) {
    engine::Log::info("Sunnyside started");
    engine::ResourceStore* store = engine::ResourceStore::current();
    engine::Template* scene = store ? store->findTemplate(kScene) : nullptr;
    // Without its scene there is no game to run: the start fails with the reason (the
    // resource store has logged what is broken in the file).
    if (!scene) {
        const bool present = store && store->fileNameOf(kScene, engine::AssetKind::Template);
        throw engine::Application::StartError(std::string("cannot start: the scene \"") + kScene + "\" is " +
                                              (present ? "broken (see the error above)" : "missing") +
                                              " in the resource store " + (store ? store->root().string() : ""));
    }
    if (!scene->instantiate(nullptr, true)) {
        throw engine::Application::StartError(std::string("cannot start: the scene \"") + kScene +
                                              "\" could not be built");
    }
}

} // namespace

// Exported from the game library (every other symbol in it is its own); the launcher
// has answered --help, --version and bad flags before it gets here. This is the game's
// own process: a run ends it once everything has stopped, without freeing what is
// left in memory (see Application::Ending).
extern "C" __attribute__((visibility("default"))) int sunnyside_game_main(int argc, char** argv) {
    return engine::Application::main(argc, argv, buildScene, engine::Application::Ending::EndProcess);
}
