// Draws a screen template off-screen and writes it as PNG, to look at a layout
// without running the game:
//
//   screen_sample TEMPLATE.json OUT.png [--size WxH] [--assets DIR] [--hold X Y]
//
// The template is copied into an empty scene (its own camera, world objects and
// canvas), one frame is run and drawn with SDL's software renderer. --hold keeps
// the pointer down at viewport point X Y (0..1, y up), to see a pressed control.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateError.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/sdk/LocalClock.h"

namespace {

int usage() {
    std::cerr << "usage: screen_sample TEMPLATE.json OUT.png [--size WxH] [--assets DIR] [--hold X Y]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string templateFile = argv[1];
    const std::string out = argv[2];
    int width = 540, height = 960;
    std::string assets = SUNNYSIDE_SOURCE_ASSETS;
    bool hold = false;
    float holdX = 0, holdY = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return usage();
        } else if (flag == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (flag == "--hold" && i + 2 < argc) {
            hold = true;
            holdX = std::strtof(argv[++i], nullptr);
            holdY = std::strtof(argv[++i], nullptr);
        } else {
            return usage();
        }
    }

    engine::Engine engine;
    engine.setHeadless(true);
    engine::LocalClock::startFromSystem(); // screens that show today's date show it
    engine::ResourceStore store(engine, assets);
    std::ifstream in(templateFile);
    if (!in) {
        std::cerr << "screen_sample: cannot read " << templateFile << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::SceneObject* original = nullptr;
    try {
        engine::TemplateLoader loader(store.templateScene(), &store);
        original = &loader.build(engine::TemplateLoader::parse(text.str()), "Sample");
    } catch (const engine::TemplateError& e) {
        std::cerr << "screen_sample: " << templateFile << ": " << e.what() << "\n";
        return 1;
    }

    engine::RenderSystem& render = engine.system<engine::RenderSystem>();
    std::string error;
    if (!render.useOffscreen(width, height, error)) {
        std::cerr << "screen_sample: " << error << "\n";
        return 1;
    }
    engine::Template::copy(*original, nullptr);
    engine.runFrame(0);
    if (hold) {
        engine::Input& input = engine.system<engine::Input>();
        input.pushPointerDown(holdX * static_cast<float>(input.screenWidth()),
                              holdY * static_cast<float>(input.screenHeight()));
    }
    render.requestScreenshot(out, 0);
    engine.runFrame(engine::kTicksPerSecond / 30);
    if (render.screenshotState() != engine::RenderSystem::ShotState::Written) {
        std::cerr << "screen_sample: " << render.screenshotError() << "\n";
        return 1;
    }
    std::cout << out << " (" << width << "x" << height << ", " << render.rendererName() << " renderer)\n";
    return 0;
}
