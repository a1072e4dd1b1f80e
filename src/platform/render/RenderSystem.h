#pragma once

#include <memory>
#include <string>

#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"
#include "platform/core/Time.h"
#include "platform/render/RenderContext.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Camera;
class DrawingBands;
class Engine;
class OffscreenTarget;
class TextureCache;

// Draws the scene at the end of every frame (phase 6): the world under the main
// camera (world renderers by sorting layer, order in layer, then creation order),
// then the canvases in their order, each in child order. The game's 9:16 picture
// is letterboxed into the output (bars black), and the world is clipped to it.
//
// It draws into a window's renderer, or off-screen (SDL's software renderer, no
// display needed): headless runs draw only the frames a screenshot asks for.
// SDL's software renderer on a window draws straight into the window's surface
// as it does off-screen, so a windowed frame has the pixels of the headless one.
// A screenshot is the frame drawn at a given time: the first frame whose real
// (unscaled) time reaches it, written as PNG of the whole output.
//
// Keeps Input's screen size equal to the picture, so camera conversions and
// screen controls see the same screen as the player.
//
// The engine owns one (engine.system<RenderSystem>()); until it is given a target
// it draws nothing. The software picture is drawn in horizontal bands on a few
// threads of its own (DrawingBands), started at the first such frame. Main thread only (SDL's renderers belong to the
// thread that made them).
class RenderSystem : public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Render;

    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    // The drawing threads are joined (they would start again with the next frame drawn in bands).
    void stop() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Draws every frame into `renderer` (not owned; must outlive this system or be
    // replaced), SDL's renderer on `window` (which may be left out).
    void useWindow(SDL_Renderer* renderer, SDL_Window* window = nullptr);
    // Draws into a picture in memory of `width` × `height` pixels; false with the reason.
    bool useOffscreen(int width, int height, std::string& error);
    bool hasTarget() const { return renderer_ != nullptr; }
    // Off-screen targets draw only for screenshots unless this is set.
    void setDrawEveryFrame(bool every) { drawEveryFrame_ = every; }

    enum class ShotState { None, Pending, Written, Failed };
    void requestScreenshot(std::string file, double atSeconds);
    ShotState screenshotState() const { return shotState_; }
    const std::string& screenshotError() const { return shotError_; }

    // Draws one frame into the target now; `exact` rasterises every sprite at the
    // size it is drawn at, however long that takes.
    void drawFrame(bool exact = false);

    int outputWidth() const { return outputW_; }
    int outputHeight() const { return outputH_; }
    PixelRect picture() const { return picture_; }
    SDL_Renderer* renderer() const { return renderer_; }
    TextureCache* textures() const { return textures_; }
    OffscreenTarget* offscreen() const { return offscreen_.get(); }
    // The name SDL gives the renderer ("software", "opengl", ...), or empty.
    std::string rendererName() const;
    // Threads for drawing the software picture in bands: 0 for as many as the
    // machine has cores (see DrawingBands); applies from the next frame.
    void setDrawingThreads(int threads);
    // The bands' threads, made at the first frame drawn into a known surface.
    const DrawingBands* drawingBands() const { return bands_.get(); }

    void beginFrame() override;
    void draw() override;

private:
    void refreshSize();
    // The pixels this frame is drawn into, when the drawing may write them itself:
    // the off-screen picture, or the window's surface under the software renderer.
    SDL_Surface* frameSurface() const;
    // The bands for drawing into `surface` (null without one).
    DrawingBands* bandsFor(const SDL_Surface* surface);
    bool writeScreenshot(std::string& error);
    // The camera's backdrop across the whole output (seen in the bars).
    void drawBackdrop(const Camera& camera);
    void drawWorld(RenderContext& context);
    void drawCanvases(RenderContext& context);
    void drawFocusRing(RenderContext& context, const PixelRect& box);

    Engine& engine_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Window* window_ = nullptr; // set when the software renderer draws into it
    TextureCache* textures_ = nullptr;
    std::unique_ptr<TextureCache> windowTextures_;
    std::unique_ptr<OffscreenTarget> offscreen_;
    std::unique_ptr<DrawingBands> bands_;
    int drawingThreads_ = 0;
    bool drawEveryFrame_ = false;
    int outputW_ = 0, outputH_ = 0;
    PixelRect picture_;

    std::string shotFile_;
    Ticks shotAt_ = 0;
    ShotState shotState_ = ShotState::None;
    std::string shotError_;
};

} // namespace engine
