/*
 * Draws the scene into one target, a window's renderer or an off-screen picture, and saves a
 * single frame as PNG when asked. draw() decides whether a frame is needed; drawFrame() prepares
 * the output, then passes one RenderContext through the world renderers and after them the
 * canvases. renderer_ and textures_ are plain pointers into whichever target is current, so they
 * must be set again whenever its owner changes. The output size and picture_ are measured from the
 * target by refreshSize(), and the drawing steps take their geometry from them.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawingBands.h"
#include "platform/render/Letterbox.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/PngFile.h"
#include "platform/render/SpriteSource.h"
#include "platform/render/TextureCache.h"
#include "platform/render/WorldRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenControl.h"
#include "platform/ui/ScreenGraphic.h"
#include "platform/ui/ScreenInput.h"

namespace engine {

namespace {
// Rounds to the nearest step through the added half: 0.5 gives 127.5 + 0.5 = 128. The clamp comes
// first because converting an out-of-range float to Uint8 is undefined.
Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
} // namespace

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}

RenderSystem::~RenderSystem() {
    windowTextures_.reset();
    offscreen_.reset();
    bands_.reset();
}

void RenderSystem::stop() { bands_.reset(); }

void RenderSystem::setDrawingThreads(int threads) {
    drawingThreads_ = std::max(0, threads);
    // The count is only read when the bands are made, so the old ones must go for a new count to
    // take effect; bandsFor() makes them again on demand.
    bands_.reset();
}

DrawingBands* RenderSystem::bandsFor(const SDL_Surface* surface) {
    if (!surface) return nullptr;
    // Made on first need and then shared by the backdrop, the picture and later frames, so a run
    // that never draws into a known surface makes none.
    if (!bands_) bands_ = std::make_unique<DrawingBands>(drawingThreads_);
    return bands_.get();
}

void RenderSystem::useWindow(SDL_Renderer* renderer, SDL_Window* window) {
    offscreen_.reset();
    windowTextures_ = renderer ? std::make_unique<TextureCache>(renderer) : nullptr;
    renderer_ = renderer;
    SDL_RendererInfo info{};
    // Only the software renderer draws into the window's own surface. Under any other, window_
    // stays null, frameSurface() returns null and the drawing goes through SDL.
    const bool software = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    window_ = software ? window : nullptr;
    textures_ = windowTextures_.get();
    drawEveryFrame_ = true;
    refreshSize();
}

bool RenderSystem::useOffscreen(int width, int height, std::string& error) {
    // Built aside and checked before any member changes, so a failure leaves the current target as
    // it was.
    auto target = std::make_unique<OffscreenTarget>(width, height);
    if (!target->valid()) {
        error = target->error();
        return false;
    }
    windowTextures_.reset();
    window_ = nullptr;
    // The move destroys any earlier off-screen target, so renderer_ and textures_ are taken from
    // the new one straight after.
    offscreen_ = std::move(target);
    renderer_ = offscreen_->renderer();
    textures_ = &offscreen_->textures();
    refreshSize();
    return true;
}

std::string RenderSystem::rendererName() const {
    if (!renderer_) return {};
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

void RenderSystem::requestScreenshot(std::string file, double atSeconds) {
    shotFile_ = std::move(file);
    // A negative time becomes 0, due at the next draw(). There is one request at a time: a new one
    // replaces an earlier one even while that is still pending.
    shotAt_ = secondsToTicks(std::max(0.0, atSeconds));
    shotState_ = ShotState::Pending;
    shotError_.clear();
}

void RenderSystem::refreshSize() {
    if (!renderer_) return;
    int w = 0, h = 0;
    // A failed query or an empty output keeps the last good size, so the picture is never fitted
    // to zero.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    outputW_ = w;
    outputH_ = h;
    picture_ = Letterbox::fit(w, h);
    engine_.system<Input>().setScreenSize(static_cast<int>(picture_.w), static_cast<int>(picture_.h));
}

SDL_Surface* RenderSystem::frameSurface() const {
    if (offscreen_) return offscreen_->surface();
    if (!window_) return nullptr;
    // The surface SDL's software renderer draws into (made anew when the window's
    // size changes); the drawing writes ARGB words, which a window's 32-bit
    // surface with or without alpha holds the same way.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // A surface of another size than the one measured would not match the clip and picture worked
    // out from it, so such a frame is drawn through SDL.
    if (!surface || surface->w != outputW_ || surface->h != outputH_) return nullptr;
    const SDL_PixelFormat& f = *surface->format;
    const bool argb = f.BytesPerPixel == 4 && f.Rmask == 0x00ff0000u && f.Gmask == 0x0000ff00u &&
                      f.Bmask == 0x000000ffu && (f.Amask == 0 || f.Amask == 0xff000000u);
    return argb ? surface : nullptr;
}

void RenderSystem::beginFrame() { refreshSize(); }

void RenderSystem::draw() {
    if (!renderer_) return;
    const bool shotDue = shotState_ == ShotState::Pending && engine_.time().realTicks() >= shotAt_;
    // A due screenshot forces a frame even when frames are otherwise skipped, and that frame is
    // drawn exact.
    if (!drawEveryFrame_ && !shotDue) return;
    drawFrame(shotDue);
    if (!shotDue) return;
    std::string error;
    if (writeScreenshot(error)) {
        shotState_ = ShotState::Written;
        Log::info("Screenshot written: " + shotFile_);
        engine_.record("screenshot", {{"file", shotFile_}});
    } else {
        // Leaving Pending on failure too means the shot is tried once, not again on every later
        // frame.
        shotState_ = ShotState::Failed;
        shotError_ = error;
        Log::error("Screenshot not written: " + error);
    }
}

bool RenderSystem::writeScreenshot(std::string& error) {
    if (offscreen_) return offscreen_->savePng(shotFile_, error);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outputW_, outputH_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = std::string("cannot hold the picture (") + SDL_GetError() + ")";
        return false;
    }
    // SDL leaves the pixels undefined after a present, so they are read in draw() right after the
    // frame. SDL converts them to the format named here, which must match that of the surface.
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
    if (!ok) {
        error = std::string("cannot read the window's pixels (") + SDL_GetError() + ")";
    } else {
        ok = PngFile::write(surface, shotFile_, error);
    }
    // Reached on success and on failure alike, so the surface is freed once either way.
    SDL_FreeSurface(surface);
    return ok;
}

void RenderSystem::drawFrame(bool exact) {
    if (!renderer_) return;
    // Measured again because drawFrame() can be called on its own, without beginFrame().
    refreshSize();
    textures_->beginFrame(exact);
    // The backdrop reaches into the bars, so no clip may be left over here; the picture's clip is
    // set only after it.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const Camera* camera = Camera::main(engine_);
    // In a 1600 by 900 output a 9:16 picture is at most about 506 wide, so there are bars at the
    // sides.
    const bool bars = picture_.w < static_cast<float>(outputW_) || picture_.h < static_cast<float>(outputH_);
    if (bars) {
        // The picture's own fill below covers the whole output otherwise.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (camera) drawBackdrop(*camera);
    }

    const SDL_Rect clip{static_cast<int>(picture_.x), static_cast<int>(picture_.y), static_cast<int>(picture_.w),
                        static_cast<int>(picture_.h)};
    SDL_RenderSetClipRect(renderer_, &clip);
    const Color bg = camera ? camera->backgroundColor : Color{250.0f / 255.0f, 236.0f / 255.0f, 200.0f / 255.0f, 1.0f};

    RenderContext context(renderer_, *textures_, picture_, camera);
    if (SDL_Surface* target = frameSurface()) {
        // Left to the first drawing, which is mostly a full-screen backdrop copied over it.
        context.setTargetSurface(target);
        // Surface and bands are handed over before anything is drawn, and the background is
        // deferred rather than filled through SDL as in the other branch.
        context.setBands(bandsFor(target));
        context.deferFill(clip.x, clip.y, clip.w, clip.h, bg);
    } else {
        SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
        SDL_RenderFillRect(renderer_, &clip);
    }
    // World before canvases, so the screen's controls cover the world.
    drawWorld(context);
    drawCanvases(context);
    context.finish();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void RenderSystem::drawBackdrop(const Camera& camera) {
    if (camera.backdrop.file.empty()) return;
    auto source = SpriteSource::get(camera.backdrop.file);
    if (!source || source->width() <= 0 || source->height() <= 0) return;
    // As large as covers the whole window, centred; the picture sits on top.
    const float ow = static_cast<float>(outputW_), oh = static_cast<float>(outputH_);
    // The larger ratio covers both directions, where the smaller would leave gaps. A 400 by 800
    // picture in a 1600 by 900 output gets max(4, 1.125) = 4, so it is drawn 1600 by 3200 and 1150
    // pixels are cut off at top and bottom.
    const float s = std::max(ow / static_cast<float>(source->width()), oh / static_cast<float>(source->height()));
    const int pw = static_cast<int>(std::round(static_cast<float>(source->width()) * s));
    const int ph = static_cast<int>(std::round(static_cast<float>(source->height()) * s));
    const PixelRect whole{0, 0, ow, oh};
    // A context of its own, because here the picture is the whole output and not the letterboxed
    // part. It is finished before drawFrame() makes the next one.
    RenderContext context(renderer_, *textures_, whole, &camera);
    SDL_Surface* target = frameSurface();
    context.setTargetSurface(target);
    context.setBands(bandsFor(target));
    const TextureCache::Image image = textures_->sprite(*source, pw, ph);
    const PixelRect dst{std::round((ow - static_cast<float>(pw)) * 0.5f),
                        std::round((oh - static_cast<float>(ph)) * 0.5f), static_cast<float>(pw),
                        static_cast<float>(ph)};
    context.drawImage(image, dst, 0, false, false, camera.backdropTint);
    context.finish();
}

void RenderSystem::drawWorld(RenderContext& context) {
    std::vector<WorldRenderer*> renderers;
    for (Component* c : engine_.scene().components()) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* r = dynamic_cast<WorldRenderer*>(c)) renderers.push_back(r);
    }
    // Creation order already; the sort keeps it among equals.
    std::stable_sort(renderers.begin(), renderers.end(), [](const WorldRenderer* a, const WorldRenderer* b) {
        // The layer decides first: order 50 in layer 0 is still drawn before, and so beneath,
        // order -5 in layer 1.
        if (a->sortingLayer.id != b->sortingLayer.id) return a->sortingLayer.id < b->sortingLayer.id;
        return a->orderInLayer < b->orderInLayer;
    });
    for (WorldRenderer* r : renderers) runGuarded("draw", [&] { r->drawWorld(context); });
}

void RenderSystem::drawCanvases(RenderContext& context) {
    const float sw = picture_.w, sh = picture_.h;
    // The keyboard and gamepad focus shows as a ring over its control, drawn
    // with the control's canvas so an overlay above it covers it.
    const ScreenInput& screenInput = engine_.system<ScreenInput>();
    const ScreenControl* focused = screenInput.focus().ringVisible() ? screenInput.focus().focused() : nullptr;
    for (Canvas* canvas : Canvas::inDrawingOrder(engine_.scene())) {
        const float k = canvas->unitPixels(sw);
        std::optional<PixelRect> ring;
        for (const Canvas::Entry& e : canvas->layout(sw, sh)) {
            const PixelRect box = Canvas::toPixels(e.placement.box(), picture_, k);
            // Only remembered here and drawn after the canvas's last entry, so later siblings
            // cannot cover the ring. In a canvas without the focused control it stays empty.
            if (focused && e.object == &focused->object()) ring = box;
            const Vec2 unit{k * e.placement.scale.x, k * e.placement.scale.y};
            for (const auto& c : e.object->components()) {
                if (c->isDestroyed() || !c->enabled()) continue;
                if (auto* g = dynamic_cast<ScreenGraphic*>(c.get())) {
                    runGuarded("draw", [&] { g->drawScreen(context, box, e.tint, unit); });
                }
            }
        }
        if (ring) drawFocusRing(context, *ring);
    }
}

namespace {

// A rounded band `width` pixels wide whose outer edge lies `gap` outside `box`,
// with corners as round as the box is short (the screens' buttons are pills).
void fillRoundedBand(const RenderContext& context, const PixelRect& box, float gap, float width, Color color) {
    constexpr int kCornerSteps = 8;
    const float x0 = box.x - gap - width, y0 = box.y - gap - width;
    const float x1 = box.x + box.w + gap + width, y1 = box.y + box.h + gap + width;
    // Half the shorter side makes the short ends half circles. A box of 200 by 60 with gap 4 and
    // width 8 grows to 224 by 84, so outer is 42 and inner 34.
    const float outer = std::min(x1 - x0, y1 - y0) * 0.5f;
    const float inner = std::max(0.0f, outer - width);
    // Corner centres in drawing order (y down), each with the angle its arc starts at.
    const Vec2 centres[4] = {
        {x0 + outer, y0 + outer}, {x1 - outer, y0 + outer}, {x1 - outer, y1 - outer}, {x0 + outer, y1 - outer}};
    std::vector<Vec2> out, in;
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k <= kCornerSteps; ++k) {
            // Corner c starts at pi * (1 + c / 2): the top left runs from pointing left to
            // pointing up, and the next corner goes on from there. Each corner adds 9 points, 36
            // in all.
            const float a = 3.14159265f * (1.0f + 0.5f * static_cast<float>(c) +
                                           0.5f * static_cast<float>(k) / static_cast<float>(kCornerSteps));
            const Vec2 d{std::cos(a), std::sin(a)};
            out.push_back(centres[c] + d * outer);
            // Same centre and direction as the outer point, so the two lists pair up by index and
            // the band keeps its width round the corners.
            in.push_back(centres[c] + d * inner);
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t n = (i + 1) % out.size();
        // The ring as a whole is not convex, so it is filled as four-sided pieces; the wrapped
        // index n joins the last piece to the first.
        context.fillConvex({out[i], out[n], in[n], in[i]}, color);
    }
}

} // namespace

void RenderSystem::drawFocusRing(RenderContext& context, const PixelRect& box) {
    const float t = std::max(3.0f, std::round(picture_.w * 0.008f));
    // A bright band with a dark edge either side reads on light and dark screens alike.
    fillRoundedBand(context, box, t * 0.5f, t * 2.0f, Color{0.10f, 0.08f, 0.05f, 1.0f});
    fillRoundedBand(context, box, t, t, Color{1.0f, 0.84f, 0.18f, 1.0f});
}

} // namespace engine
