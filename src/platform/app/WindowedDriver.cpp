#include "platform/app/WindowedDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputTranslator.h"
#include "platform/render/Letterbox.h"
#include "platform/render/RenderSystem.h"

namespace engine {

WindowedDriver::WindowedDriver(Engine& engine, Settings settings) : engine_(engine), settings_(std::move(settings)) {}

WindowedDriver::~WindowedDriver() {
    // The render system's textures belong to the window's renderer.
    if (RenderSystem& render = engine_.system<RenderSystem>(); render.renderer() == renderer_)
        render.useWindow(nullptr);
    translator_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

bool WindowedDriver::displayAvailable(std::string& reason) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool hasDisplay = (x11 && *x11) || (wayland && *wayland) || (driver && *driver);
    if (!hasDisplay) {
        reason = "sunnyside: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); run it with --headless to "
                 "play without a window";
        return false;
    }
    return true;
}

bool WindowedDriver::open(std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("sunnyside: cannot open the display (") + SDL_GetError() +
                "); run it with --headless to play without a window";
        return false;
    }
    sdlStarted_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings_.width,
                               settings_.height, flags);
    if (!window_) {
        error = std::string("sunnyside: cannot open a window (") + SDL_GetError() +
                "); run it with --headless to play without a window";
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 90, 160);
    renderer_ = SDL_CreateRenderer(window_, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
        error = std::string("sunnyside: cannot draw in the window (") + SDL_GetError() + ")";
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    Log::info(std::string("Drawing with the ") + info.name + " renderer" +
              ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " (vsync)" : ""));
    translator_ = std::make_unique<SdlInputTranslator>(engine_.system<Input>());
    engine_.system<RenderSystem>().useWindow(renderer_);
    syncSizes();
    return true;
}

void WindowedDriver::syncSizes() {
    if (!translator_) return;
    translator_->syncSizes(window_, renderer_);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    const PixelRect picture = Letterbox::fit(w, h);
    translator_->setPicture(picture.x, picture.y, picture.w, picture.h);
}

void WindowedDriver::toggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    syncSizes();
}

bool WindowedDriver::pollEvents() {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.postAppPause(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && engine_.appPaused()) engine_.postAppPause(false);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
                    e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    syncSizes();
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat) {
                    toggleFullscreen();
                    continue;
                }
                break;
            default: break;
        }
        if (translator_) translator_->handle(e);
        if (eventHook_) eventHook_(e);
    }
    return open;
}

void WindowedDriver::waitForNextFrame(std::uint64_t& deadline) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const int fps = std::clamp(engine_.targetFrameRate(), 1, 1000);
    const Uint64 frame = freq / static_cast<Uint64>(fps);
    const Uint64 now = SDL_GetPerformanceCounter();
    // A frame that overran starts the schedule afresh rather than rushing to catch up.
    deadline = (deadline + frame < now) ? now : deadline + frame;
    for (;;) {
        const Uint64 at = SDL_GetPerformanceCounter();
        if (at + freq / 1000 >= deadline) break;
        // Sleep a little short of the deadline; the count is signed so a deadline
        // that has just come can never turn into a sleep of days.
        const std::int64_t ms = static_cast<std::int64_t>((deadline - at) * 1000 / freq) - 1;
        SDL_Delay(static_cast<Uint32>(std::clamp<std::int64_t>(ms, 1, 1000)));
    }
}

void WindowedDriver::run(std::optional<Ticks> stopAfter) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    std::uint64_t deadline = last;
    Ticks elapsed = 0;
    // A stall (a dragged window, a breakpoint) counts as at most a quarter second.
    const Ticks maxStep = kTicksPerSecond / 4;
    for (;;) {
        const bool open = pollEvents();
        if (!open) {
            engine_.reportPauseBeforeLeaving();
            break;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double seconds = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        const Ticks step = std::min(secondsToTicks(seconds), maxStep);
        engine_.runFrame(step); // the render system draws at its end
        elapsed += step;

        if (drawHook_) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer_, &w, &h);
            drawHook_(renderer_, w, h);
        }
        SDL_RenderPresent(renderer_);
        if (afterFrame_) afterFrame_(engine_);

        if (engine_.quitRequested()) {
            engine_.reportPauseBeforeLeaving();
            break;
        }
        if (stopAfter && elapsed >= *stopAfter) break;
        waitForNextFrame(deadline);
    }
}

} // namespace engine
