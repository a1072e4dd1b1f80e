#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/ScriptPlayer.h"
#include "platform/app/WindowPlacement.h"
#include "platform/core/Time.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Engine;
class SdlInputTranslator;

// Runs the frame loop in an SDL window on the real clock, paced to the game's
// target frame rate (with vsync where the driver has it). The window is resizable
// and drawn at the display's real pixel density; Alt+Enter toggles full screen.
// The render system draws each frame into the window (the game's picture
// letterboxed), and the mouse, touches and keys reach Input through the
// letterbox, as positions on the picture. Losing the focus, or the window being
// minimised or hidden, is "app paused"; regaining the focus "app resumed". The
// window opens where it was last (when that is still on a screen) and never
// asks for the focus itself: the desktop gives it once, as to any new window.
// An input script, when given, plays alongside the real input at its times on
// the unscaled clock (see ScriptPlayer for who holds the pointer); a tap that
// names no shown control stops the script with a warning, not the game.
class WindowedDriver {
public:
    struct Settings {
        int width = 540;
        int height = 960;
        bool fullscreen = false;
        std::optional<int> x, y; // top left on the desktop; centred when unset or off every screen
        std::string title = "Sunnyside";
    };
    using EventHook = std::function<void(const SDL_Event&)>;
    // Draws over the frame the render system drew, before it is shown.
    using DrawHook = std::function<void(SDL_Renderer*, int outputWidth, int outputHeight)>;
    using FrameHook = std::function<void(Engine&)>;

    WindowedDriver(Engine& engine, Settings settings);
    ~WindowedDriver();
    WindowedDriver(const WindowedDriver&) = delete;
    WindowedDriver& operator=(const WindowedDriver&) = delete;

    // Whether a display can be reached; false with a reason that tells how to run
    // with a display (xvfb-run) and points tests and tools at --headless.
    static bool displayAvailable(std::string& reason);

    // Opens the window; false with a reason on failure.
    bool open(std::string& error);

    void setEventHook(EventHook hook) { eventHook_ = std::move(hook); }
    void setDrawHook(DrawHook hook) { drawHook_ = std::move(hook); }
    void setAfterFrame(FrameHook hook) { afterFrame_ = std::move(hook); }
    // The script to play (name: its file, for messages); logged once as the run starts.
    void setScript(std::vector<ScriptEvent> events, std::string name);

    // Runs until the window is closed or the game quits (or the stop time passes).
    void run(std::optional<Ticks> stopAfter = std::nullopt);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    void toggleFullscreen();
    // The window's placement now: its size and position in a window (kept from
    // before it went full screen), and whether it is full screen.
    WindowPlacement placement() const;

private:
    bool pollEvents(); // false once the window was closed
    // A mouse button, mouse motion or finger event: the real pointer's.
    static bool realPointerEvent(const SDL_Event& e);
    void syncSizes();
    void notePlacement();
    void waitForNextFrame(std::uint64_t& deadline);
    void startControllers(); // once; a failure leaves the game without gamepads, not without a window

    Engine& engine_;
    Settings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool sdlStarted_ = false;
    bool controllersTried_ = false;
    bool controllersStarted_ = false;
    WindowPlacement placement_;
    bool windowPaused_ = false; // "app paused" was posted for focus loss, minimising or hiding
    std::unique_ptr<SdlInputTranslator> translator_;
    EventHook eventHook_;
    DrawHook drawHook_;
    FrameHook afterFrame_;
    ScriptPlayer script_;
    bool scriptAnnounced_ = false;
};

} // namespace engine
