#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenRect.h"
#include "platform/ui/ScreenText.h"

namespace {

namespace fs = std::filesystem;

// A full frame: a full-screen background, 299 SVG sprites of 0.4 to 0.8 units
// (most of them turned), 20 texts (one of them, a timer, changing every frame)
// and 10 particle systems of about 50 particles each, drawn
// off-screen by SDL's software renderer. Reported as a share of the 33 ms frame.
engine::ScreenText* buildScene(engine::Engine& e) {
    auto& scene = e.scene();
    scene.createObject("Camera")->addComponent<engine::Camera>()->orthographicSize = 5;

    const fs::path sprites = fs::path(SUNNYSIDE_SOURCE_ASSETS) / "Sprites";
    const char* names[] = {"egg",  "pan",    "plank",  "block",  "flipper",
                           "wall", "magnet", "spikes", "bucket", "hand_open"};
    auto* background = scene.createObject("Background");
    background->setLocalScale({0.5625f, 0.5625f, 1});
    auto* bg = background->addComponent<engine::SpriteRenderer>();
    bg->sprite = {"Sprites/background", sprites / "background.svg"};
    bg->sortingLayer = engine::SortingLayer::Background;
    for (int i = 1; i < 300; ++i) {
        auto* o = scene.createObject("Sprite");
        o->setPosition({-2.5f + static_cast<float>(i % 15) * 0.36f, -4.5f + static_cast<float>(i / 15) * 0.45f, 0});
        o->setLocalRotation(static_cast<float>(i * 37 % 360));
        auto* r = o->addComponent<engine::SpriteRenderer>();
        const std::string name = names[i % 10];
        r->sprite = {"Sprites/" + name, sprites / (name + ".svg")};
        // Each about 0.4 to 0.8 units (40 to 75 pixels) across, like eggs, pieces and pick-ups.
        const engine::Vec2 natural = r->worldSize();
        const float s = (0.4f + static_cast<float>(i % 5) * 0.1f) / std::max(natural.x, natural.y);
        o->setLocalScale({s, s, 1});
        r->orderInLayer = i % 7;
    }
    for (int p = 0; p < 10; ++p) {
        // About 50 particles alive at any time: 50 a second living one second.
        auto* system = scene.createObject("Particles");
        system->setPosition({-2.0f + static_cast<float>(p % 5), p < 5 ? 2.0f : -2.0f, 0});
        auto* particles = system->addComponent<engine::ParticleSystem>();
        particles->loop = true;
        particles->duration = 1;
        particles->rate = 50;
        particles->maxParticles = 50;
        particles->lifetime = {1, 1};
        particles->speed = {0.5f, 1.5f};
        particles->size = {0.06f, 0.12f};
        particles->gravity = {0, -2};
        particles->seed = p + 1;
        particles->startColors = {{1.0f, 0.8f, 0.2f, 0.9f}, {1.0f, 0.4f, 0.5f, 0.9f}};
        system->addComponent<engine::ParticleRenderer>()->sortingLayer = engine::SortingLayer::Foreground;
    }
    auto* canvas = scene.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    engine::ScreenText* timer = nullptr;
    for (int i = 0; i < 20; ++i) {
        auto* o = scene.createObject("Text", canvas);
        auto* rect = o->addComponent<engine::ScreenRect>();
        rect->anchorMin = rect->anchorMax = {0.5f, 1};
        rect->size = {900, 80};
        rect->position = {0, -60.0f - static_cast<float>(i) * 90.0f};
        auto* text = o->addComponent<engine::ScreenText>();
        text->text = "STAGE " + std::to_string(i + 1) + " - keep the egg in the pan";
        text->fontSize = 44;
        text->bold = i % 2 == 0;
        if (i == 0) timer = text;
    }
    return timer;
}

// One measured frame, apart so that a profiler can count the steady frames
// alone (valgrind --toggle-collect='*measuredFrame*').
[[gnu::noinline]] void measuredFrame(engine::Engine& e, const std::function<void()>& finish) {
    e.runFrame(engine::kTicksPerSecond / 30);
    if (finish) finish();
}

// Runs and draws frames; `finish` waits for the drawing where the renderer works apart.
void measure(benchmark::State& state, engine::Engine& e, engine::RenderSystem& render, int width, int height,
             const std::function<void()>& finish = {}, const std::string& where = {}) {
    engine::ScreenText* timer = buildScene(e);
    e.runFrame(0); // the first frame rasterises every sprite and text once
    render.drawFrame(true);
    // Two seconds in, every particle system is full.
    for (int i = 0; i < 60; ++i) e.runFrame(engine::kTicksPerSecond / 30);

    double share = 0;
    int frame = 0;
    for (auto _ : state) {
        timer->text = std::to_string(30 - (frame++ / 30) % 30) + "s";
        const auto begin = std::chrono::steady_clock::now();
        measuredFrame(e, finish);
        const auto end = std::chrono::steady_clock::now();
        share += std::chrono::duration<double, std::milli>(end - begin).count() / (1000.0 / 30.0);
    }
    state.counters["share_of_33ms_frame"] = benchmark::Counter(share, benchmark::Counter::kAvgIterations);
    state.SetLabel(render.rendererName() + " renderer, " + std::to_string(width) + "x" + std::to_string(height) +
                   ": 300 sprites, 20 texts, 10 particle systems of 50" + where);
}

// The frame drawn into the off-screen picture, on `threads` drawing threads (0: as
// many as the machine's cores give).
void measureOffscreen(benchmark::State& state, int threads) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    engine::Engine e;
    e.setHeadless(true);
    engine::RenderSystem& render = e.system<engine::RenderSystem>();
    std::string error;
    if (!render.useOffscreen(width, height, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    render.setDrawEveryFrame(true);
    if (threads > 0) render.setDrawingThreads(threads);
    measure(state, e, render, width, height, {},
            threads > 0 ? ", " + std::to_string(threads) + (threads == 1 ? " drawing thread" : " drawing threads")
                        : std::string());
}

void DrawFrameOffscreen(benchmark::State& state) { measureOffscreen(state, 0); }
BENCHMARK(DrawFrameOffscreen)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The same off-screen frame drawn in bands on 1, 2 or 4 threads: how the drawing scales.
void DrawFrameOffscreenThreads(benchmark::State& state) { measureOffscreen(state, static_cast<int>(state.range(2))); }
BENCHMARK(DrawFrameOffscreenThreads)->ArgsProduct({{1080}, {1920}, {1, 2, 4}})->Unit(benchmark::kMillisecond);

// The frame drawn into a window of the benchmark's size with the renderer that
// `rendererFlags` asks for (on a started video subsystem); `onSurface` hands the
// window to the game to draw into its surface; `show` ends each frame.
void measureOnWindow(benchmark::State& state, Uint32 windowFlags, Uint32 rendererFlags, bool onSurface,
                     const char* noRenderer, const std::function<void(SDL_Renderer*)>& show, const std::string& where) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, windowFlags);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, rendererFlags) : nullptr;
    if (!renderer) {
        state.SkipWithError(noRenderer);
    } else {
        engine::Engine e;
        e.setHeadless(true);
        engine::RenderSystem& render = e.system<engine::RenderSystem>();
        render.useWindow(renderer, onSurface ? window : nullptr);
        measure(
            state, e, render, width, height, [&show, renderer] { show(renderer); }, where);
        render.useWindow(nullptr);
        SDL_DestroyRenderer(renderer);
    }
    if (window) SDL_DestroyWindow(window);
}

// The same frame drawn by the display's accelerated renderer into a hidden
// window (skipped without a display; under xvfb-run that is OpenGL on llvmpipe).
void DrawFrameAccelerated(benchmark::State& state) {
    const char* display = SDL_getenv("DISPLAY");
    if (!display || !*display || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display (run under xvfb-run for the accelerated renderer)");
        return;
    }
    measureOnWindow(state, SDL_WINDOW_HIDDEN, SDL_RENDERER_ACCELERATED, false, "no accelerated renderer",
                    [](SDL_Renderer* renderer) {
                        // Reading a pixel back waits for the drawing to finish, as showing the frame would.
                        Uint32 pixel = 0;
                        const SDL_Rect one{0, 0, 1, 1};
                        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
                    },
                    {});
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(DrawFrameAccelerated)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The same frame drawn as a window is drawn on a machine without a graphics device:
// SDL's software renderer on the window's own surface, into which the game draws
// directly, and shown every frame (on the display, else SDL's dummy video driver).
void DrawFrameWindowSoftware(benchmark::State& state) {
    const char* display = SDL_getenv("DISPLAY");
    if (!display || !*display) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
    } else {
        measureOnWindow(
            state, 0, SDL_RENDERER_SOFTWARE, true, "no software renderer on a window",
            [](SDL_Renderer* renderer) { SDL_RenderPresent(renderer); },
            std::string(", shown on ") + SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}
BENCHMARK(DrawFrameWindowSoftware)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

} // namespace
