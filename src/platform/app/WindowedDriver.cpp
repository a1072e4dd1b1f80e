#include "platform/app/WindowedDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/app/FrameClock.h"
#include "platform/app/GraphicsDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputTranslator.h"
#include "platform/render/Letterbox.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {

bool hintGiven(const char* name) {
    const char* value = SDL_GetHint(name);
    return value && *value;
}

} // namespace

WindowedDriver::WindowedDriver(Engine& engine, Settings settings)
    : engine_(engine), settings_(std::move(settings)), script_(engine) {
    // The real pointer is the translator's once the window is open.
    script_.setRealPointerHeld([this] { return translator_ && translator_->pointerHeld(); });
}

void WindowedDriver::setScript(std::vector<ScriptEvent> events, std::string name) {
    script_.setScript(std::move(events));
    script_.setScriptName(std::move(name));
}

bool WindowedDriver::realPointerEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return true;
        default: return false;
    }
}

WindowedDriver::~WindowedDriver() {
    // The render system's textures belong to the window's renderer.
    if (RenderSystem& render = engine_.system<RenderSystem>(); render.renderer() == renderer_)
        render.useWindow(nullptr);
    translator_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowedDriver::displayAvailable(std::string& reason) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool hasDisplay = (x11 && *x11) || (wayland && *wayland) || (driver && *driver);
    if (!hasDisplay) {
        reason = "sunnyside: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "  To play, start it from a desktop session, or give it a virtual display: xvfb-run -a sunnyside\n"
                 "  For tests and tools, run it without a window: sunnyside --headless (see --help)";
        return false;
    }
    return true;
}

bool WindowedDriver::open(std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window takes the focus the desktop gives a new window, and never asks for more.
    SDL_SetHint(SDL_HINT_FORCE_RAISEWINDOW, "0");
    // Gamepads are looked for once the first frame is shown (startControllers).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("sunnyside: cannot open the display (") + SDL_GetError() +
                "); for tests and tools run it with --headless, or give it a virtual display: xvfb-run -a sunnyside";
        return false;
    }
    sdlStarted_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (settings_.x && settings_.y) {
        // Only where a screen still is: a monitor unplugged since must not hide the window.
        const SDL_Rect wanted{*settings_.x, *settings_.y, settings_.width, settings_.height};
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect bounds{}, overlap{};
            if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_IntersectRect(&wanted, &bounds, &overlap) &&
                overlap.w >= 64 && overlap.h >= 64) {
                x = *settings_.x;
                y = *settings_.y;
                break;
            }
        }
    }
    window_ = SDL_CreateWindow(settings_.title.c_str(), x, y, settings_.width, settings_.height, flags);
    if (!window_) {
        error = std::string("sunnyside: cannot open a window (") + SDL_GetError() +
                "); for tests and tools run it with --headless";
        return false;
    }
    SDL_SetWindowMinimumSize(window_, WindowPlacement::kMinWidth, WindowPlacement::kMinHeight);
    placement_.width = settings_.width;
    placement_.height = settings_.height;
    placement_.fullScreen = settings_.fullscreen;
    notePlacement();
    // Without a graphics device the game draws the window itself, on the window's own
    // surface, rather than have OpenGL drawn on the processor (see GraphicsDevice).
    // A renderer or window surface named in SDL's own settings (SDL_RENDER_DRIVER,
    // SDL_FRAMEBUFFER_ACCELERATION, from the environment as a rule) is SDL's to pick.
    const bool chosen = hintGiven(SDL_HINT_RENDER_DRIVER) || hintGiven(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    const bool software = !chosen && !GraphicsDevice::present();
    if (software) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        // A video driver without a surface of its own (Wayland) draws through a renderer after all.
        if (!renderer_) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(
            window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
        error = std::string("sunnyside: cannot draw in the window (") + SDL_GetError() + ")";
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // SDL's software renderer names vsync but never waits for it: the frame loop paces itself.
    const bool drawnInSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::info(std::string("Drawing with the ") + info.name + " renderer" +
              ((info.flags & SDL_RENDERER_PRESENTVSYNC) && !drawnInSoftware ? " (vsync)" : "") +
              (software && drawnInSoftware ? " (no graphics device)" : ""));
    translator_ = std::make_unique<SdlInputTranslator>(engine_.system<Input>());
    engine_.system<RenderSystem>().useWindow(renderer_, window_);
    syncSizes();
    return true;
}

void WindowedDriver::startControllers() {
    if (controllersTried_) return;
    controllersTried_ = true;
    // The pads already plugged in arrive as "added" events at the next poll, as later ones do.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::playerWarning(std::string("Gamepads cannot be used (") + SDL_GetError() +
                           "); the mouse, touches and keys still play");
        return;
    }
    controllersStarted_ = true;
}

void WindowedDriver::syncSizes() {
    if (!translator_) return;
    translator_->syncSizes(window_, renderer_);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    const PixelRect picture = Letterbox::fit(w, h);
    translator_->setPicture(picture.x, picture.y, picture.w, picture.h);
}

void WindowedDriver::notePlacement() {
    if (!window_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    placement_.fullScreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Full screen, maximised and minimised are states, not the size a player chose.
    if (flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
        return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    if (w >= WindowPlacement::kMinWidth && h >= WindowPlacement::kMinHeight) {
        placement_.width = w;
        placement_.height = h;
    }
    placement_.x = x;
    placement_.y = y;
}

WindowPlacement WindowedDriver::placement() const { return placement_; }

void WindowedDriver::toggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) notePlacement(); // the window's own size, to come back to
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    placement_.fullScreen = !full;
    syncSizes();
}

bool WindowedDriver::pollEvents() {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                // Out of sight is out of play, as on a phone sent to the background.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    if (!windowPaused_) engine_.postAppPause(true);
                    windowPaused_ = true;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && (windowPaused_ || engine_.appPaused())) {
                    engine_.postAppPause(false);
                    windowPaused_ = false;
                }
                if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    notePlacement();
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
        // While the script holds the pointer, the real one keeps off it.
        if (translator_ && !(script_.pointerHeld() && realPointerEvent(e))) translator_->handle(e);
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
    FrameClock clock(kTicksPerSecond / 4);
    if (!script_.empty() && !scriptAnnounced_) {
        scriptAnnounced_ = true;
        Log::playerWarning("Playing the input script " + script_.scriptName() +
                           " at its times, alongside the mouse, touches and keys");
    }
    bool playing = !script_.empty();
    for (;;) {
        const bool open = pollEvents();
        if (!open) {
            engine_.reportPauseBeforeLeaving();
            break;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double seconds = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        // Frames on time take whole frames, as headless, so the game's waits end on the same frames.
        const Ticks frame = kTicksPerSecond / std::clamp(engine_.targetFrameRate(), 1, 1000);
        const Ticks step = clock.step(secondsToTicks(seconds), frame);
        if (playing && !script_.feed(elapsed + step)) {
            Log::playerWarning(script_.error() + "; the rest of the script is not played");
            playing = false;
        }
        engine_.runFrame(step); // the render system draws at its end
        elapsed += step;

        if (drawHook_) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer_, &w, &h);
            drawHook_(renderer_, w, h);
        }
        SDL_RenderPresent(renderer_);
        startControllers(); // after the first frame is up, not before it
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
