// Draws the named effects of the resource store off-screen, a strip of moments
// of each one's life side by side, and writes them as PNG files for looking at.
//
//   effect_shots ASSETS OUT_DIR [HALF_HEIGHT] [NAME...]
//
// HALF_HEIGHT is the camera's half-height in world units (the game's own view is
// about 8.9; smaller values zoom in). Without names every effect of the game is drawn.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderContext.h"
#include "platform/render/WorldRenderer.h"

namespace {

using namespace engine;

// Each name completes a template path under Prefabs/Particles and also names the PNG file.
const std::vector<std::string> kEffects = {"Crack",   "Confetti", "Firework_win", "ComboReset", "Splash1", "Splash2",
                                           "Splash3", "Perfect",  "Great",        "Cool",       "Stop"};
// Seconds into the effect, one panel each. They must rise, because the simulation only runs
// forward; five of them make an image 1350 pixels wide.
const std::vector<double> kMoments = {0.07, 0.2, 0.4, 0.7, 1.2};
constexpr int kPanelW = 270;
constexpr int kPanelH = 480;

void drawWorld(Engine& engine, RenderContext& context) {
    std::vector<WorldRenderer*> renderers;
    for (Component* c : engine.scene().components()) {
        auto* r = dynamic_cast<WorldRenderer*>(c);
        if (r && !r->isDestroyed() && r->isActiveAndEnabled()) renderers.push_back(r);
    }
    // A lower layer id is drawn first and orderInLayer decides within a layer: layer 1 with order
    // 9 comes before layer 2 with order 0. The stable sort keeps full ties in the scene's
    // component order.
    std::stable_sort(renderers.begin(), renderers.end(), [](const WorldRenderer* a, const WorldRenderer* b) {
        if (a->sortingLayer.id != b->sortingLayer.id) return a->sortingLayer.id < b->sortingLayer.id;
        return a->orderInLayer < b->orderInLayer;
    });
    for (WorldRenderer* r : renderers) r->drawWorld(context);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: effect_shots ASSETS OUT_DIR [HALF_HEIGHT] [NAME...]\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    // Half of the visible height: 480 pixels cover about 17.8 units, or 27 pixels to a unit.
    float halfHeight = 8.889f;
    int firstName = 3;
    if (argc > 3) {
        char* end = nullptr;
        const float h = std::strtof(argv[3], &end);
        // The third argument counts as a height only if all of it parses and it is above zero.
        // "12" sets the height, while "Splash1" or "0" is kept as the first effect name.
        if (end && *end == '\0' && h > 0) {
            halfHeight = h;
            firstName = 4;
        }
    }
    std::vector<std::string> names(argv + firstName, argv + argc);
    if (names.empty()) names = kEffects;

    int failures = 0;
    for (const std::string& name : names) {
        // Every effect gets an engine and store of its own, so nothing left from the one before
        // shows up in its strip.
        Engine engine;
        engine.setHeadless(true);
        ResourceStore store(engine, argv[1]);
        ResourceStore::setCurrent(&store);
        SceneObject* eye = engine.scene().createObject("Camera");
        eye->setPosition({0, 0, -10});
        auto* camera = eye->addComponent<Camera>();
        camera->orthographicSize = halfHeight;
        Template* t = store.findTemplate("Prefabs/Particles/" + name);
        if (!t) {
            std::fprintf(stderr, "%s: no template\n", name.c_str());
            ++failures;
            continue;
        }
        // Instantiated once per strip; the panels show this same instance growing older.
        t->instantiate();

        OffscreenTarget target(kPanelW * static_cast<int>(kMoments.size()), kPanelH);
        if (!target.valid()) {
            std::fprintf(stderr, "off-screen target: %s\n", target.error().c_str());
            return 1;
        }
        double now = 0;
        for (std::size_t i = 0; i < kMoments.size(); ++i) {
            // Whole frames of 1/30 s run until the moment is reached, so 0.07 is drawn after three
            // frames, at 0.1 s. The small tolerance keeps rounding in the sum from adding a
            // seventh frame at 0.2.
            while (now + 1e-9 < kMoments[i]) {
                engine.runFrame(kTicksPerSecond / 30);
                now += 1.0 / 30;
            }
            const PixelRect panel{static_cast<float>(i * kPanelW), 0, kPanelW, kPanelH};
            RenderContext context(target.renderer(), target.textures(), panel, camera);
            target.textures().beginFrame(true);
            // Panels 0, 2 and 4 take the camera's background and 1 and 3 a fixed colour, which
            // makes the borders between moments visible.
            context.fillRect(panel, i % 2 == 0 ? camera->backgroundColor : Color(0.93f, 0.86f, 0.70f, 1));
            drawWorld(engine, context);
        }
        std::string error;
        const std::string file = (out / (name + ".png")).string();
        // A failed save is counted and the remaining effects are still drawn.
        if (!target.savePng(file, error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            ++failures;
        } else {
            std::printf("%s\n", file.c_str());
        }
        engine.shutdown();
    }
    return failures == 0 ? 0 : 1;
}
