// Drawing in a window without a graphics device: how the device is looked for,
// and a windowed frame drawn by the game itself on the window's surface (SDL's
// dummy video driver stands in for a display) against the off-screen picture of
// the same frame, pixel for pixel, before and after the window changes size and
// goes full screen.

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ProcessRunner.h"
#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/app/GraphicsDevice.h"
#include "platform/app/WindowedDriver.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/ScreenRect.h"
#include "platform/ui/ScreenText.h"

namespace {

namespace fs = std::filesystem;
using engine::GraphicsDevice;

struct DeviceCase {
    const char* name;
    std::vector<const char*> files; // under the stand-in for /dev
    const char* glSoftware;         // LIBGL_ALWAYS_SOFTWARE, or null for unset
    bool present;
};

TEST(GraphicsDeviceTest, ARenderNodeOrNvidiasDeviceIsOneUnlessGlIsToldToDrawInSoftware) {
    const DeviceCase cases[] = {
        {"nothing", {}, nullptr, false},
        {"a display's card alone draws nothing faster", {"dri/card0"}, nullptr, false},
        {"a render node", {"dri/card0", "dri/renderD128"}, nullptr, true},
        {"the second render node", {"dri/renderD129"}, nullptr, true},
        {"NVIDIA's device without the DRM nodes", {"nvidia0", "nvidiactl"}, nullptr, true},
        {"GL told to draw in software", {"dri/renderD128"}, "1", false},
        {"GL told not to", {"dri/renderD128"}, "0", true},
        {"an empty switch is no switch", {"dri/renderD128"}, "", true},
    };
    const char* before = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    const std::string kept = before ? before : "";
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dev;
        for (const char* file : c.files) {
            fs::create_directories(fs::path(dev.file(file)).parent_path());
            testsupport::writeFile(dev.file(file), "");
        }
        if (c.glSoftware)
            ::setenv("LIBGL_ALWAYS_SOFTWARE", c.glSoftware, 1);
        else
            ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
        EXPECT_EQ(GraphicsDevice::present(dev.path()), c.present);
    }
    if (before)
        ::setenv("LIBGL_ALWAYS_SOFTWARE", kept.c_str(), 1);
    else
        ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

TEST(GraphicsDeviceTest, ARenderNodeThisUserMayNotOpenIsNone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may open every node";
    testsupport::TempFolder dev;
    fs::create_directories(dev.file("dri"));
    testsupport::writeFile(dev.file("dri/renderD128"), "");
    ::chmod(dev.file("dri/renderD128").c_str(), 0);
    EXPECT_FALSE(GraphicsDevice::present(dev.path()));
}

// A frame of what the game draws: the backdrop in the bars, a full-screen
// background, pictures upright and turned, see-through round particles, texts
// and a tinted, half see-through panel.
class WindowDrawingTest : public testsupport::EngineTest {
protected:
    engine::RenderSystem& render = engine.system<engine::RenderSystem>();

    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        const fs::path sprites = fs::path(SUNNYSIDE_SOURCE_ASSETS) / "Sprites";
        auto* camera = scene().createObject("Camera")->addComponent<engine::Camera>();
        camera->orthographicSize = 5;
        camera->backdrop = {"Sprites/background", sprites / "background.svg"};
        camera->backdropTint = {0.6f, 0.6f, 0.7f, 1};
        auto sprite = [&](const char* name, engine::Vec2 at, float scale, float turn) {
            auto* o = scene().createObject(name);
            o->setPosition({at.x, at.y, 0});
            o->setLocalScale({scale, scale, 1});
            o->setLocalRotation(turn);
            auto* r = o->addComponent<engine::SpriteRenderer>();
            r->sprite = {std::string("Sprites/") + name, sprites / (std::string(name) + ".svg")};
            return r;
        };
        sprite("background", {0, 0}, 0.5625f, 0)->sortingLayer = engine::SortingLayer::Background;
        sprite("pan", {0, -3}, 1, 0);
        sprite("egg", {-1, 1}, 3, 0)->color = {1, 0.8f, 0.6f, 1};
        sprite("flipper", {1.2f, -1}, 1, 33);
        auto* particles = scene().createObject("Particles");
        particles->setPosition({-1, -1.5f, 0});
        auto* system = particles->addComponent<engine::ParticleSystem>();
        system->loop = true;
        system->rate = 200;
        system->maxParticles = 40;
        system->lifetime = {5, 5};
        system->speed = {0.5f, 1.5f};
        system->size = {0.1f, 0.3f};
        system->seed = 3;
        system->startColors = {{1.0f, 0.8f, 0.2f, 0.6f}};
        particles->addComponent<engine::ParticleRenderer>()->sortingLayer = engine::SortingLayer::Foreground;
        auto* canvas = scene().createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* panel = scene().createObject("Panel", canvas);
        auto* rect = panel->addComponent<engine::ScreenRect>();
        rect->size = {700, 300};
        panel->addComponent<engine::ScreenImage>()->color = {0.2f, 0.4f, 0.9f, 0.5f};
        auto* label = scene().createObject("Text", canvas);
        label->addComponent<engine::ScreenRect>()->size = {900, 120};
        auto* text = label->addComponent<engine::ScreenText>();
        text->text = "Hold a touch to drop the egg";
        text->fontSize = 48;
        text->color = {1, 1, 0.9f, 1};
        runFrames(10); // particles out
    }

    // The window's pixels and those of the same frame drawn off-screen; the
    // number of pixels whose colours differ.
    int differences(SDL_Window* window, std::string& first) {
        render.drawFrame(true);
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        if (!shown) return -1;
        const int w = shown->w, h = shown->h;
        std::vector<std::uint32_t> windowed(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(shown->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * shown->pitch);
            std::copy(row, row + w, windowed.begin() + static_cast<std::ptrdiff_t>(y) * w);
        }
        std::string error;
        if (!render.useOffscreen(w, h, error)) {
            first = error;
            return -1;
        }
        render.drawFrame(true);
        int count = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto p = render.offscreen()->pixel(x, y);
                const std::uint32_t mine = windowed[static_cast<std::size_t>(y) * w + x] & 0xffffffu;
                const std::uint32_t theirs = (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b;
                if (mine == theirs) continue;
                if (count++ == 0)
                    first = "first at " + std::to_string(x) + "," + std::to_string(y) + ": window " +
                            std::to_string(mine) + ", off-screen " + std::to_string(theirs);
            }
        }
        return count;
    }
};

TEST_F(WindowDrawingTest, AWindowDrawnInSoftwareShowsTheOffscreenPictureAtEverySizeAndFullScreen) {
    // The dummy driver has no GL: whatever the machine, the window is drawn in software.
    engine::WindowedDriver::Settings settings;
    settings.width = 600; // wider than the picture: bars with the backdrop in them
    settings.height = 960;
    engine::WindowedDriver driver(engine, settings);
    std::string error;
    ASSERT_TRUE(driver.open(error)) << error;
    ASSERT_EQ(render.rendererName(), "software");
    std::string first;
    EXPECT_EQ(differences(driver.window(), first), 0) << first;

    render.useWindow(driver.renderer(), driver.window());
    SDL_SetWindowSize(driver.window(), 450, 900); // taller than the picture: bars above and below
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button = {
        SDL_MOUSEBUTTONDOWN, 0, SDL_GetWindowID(driver.window()), 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 225, 650};
    SDL_PushEvent(&press);
    driver.run(1); // one frame, with the window's events
    EXPECT_EQ(render.outputWidth(), 450);
    EXPECT_EQ(render.outputHeight(), 900);
    // The picture is 450 x 800 from row 50: the press lands 200 pixels above its bottom.
    EXPECT_EQ(engine.system<engine::Input>().pointerPosition(), engine::Vec2(225, 200));
    EXPECT_EQ(differences(driver.window(), first), 0) << first;

    render.useWindow(driver.renderer(), driver.window());
    driver.toggleFullscreen(); // the dummy display's whole screen
    driver.run(1);
    SDL_DisplayMode screen{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
    EXPECT_EQ(render.outputWidth(), screen.w);
    EXPECT_EQ(render.outputHeight(), screen.h);
    EXPECT_EQ(differences(driver.window(), first), 0) << first;
}

} // namespace
