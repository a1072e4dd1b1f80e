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
    if (!scene) {
        engine::Log::error(std::string("The scene \"") + kScene + "\" is missing from the resource store");
        return;
    }
    scene->instantiate(nullptr, true);
}

} // namespace

int main(int argc, char** argv) { return engine::Application::main(argc, argv, buildScene); }
