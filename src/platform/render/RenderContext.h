#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/TargetDrawing.h"
#include "platform/render/TextureCache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Rect;

namespace engine {

class Camera;
class DrawingBands;

// A rectangle in output pixels, origin top left, y down (the renderer's own axes).
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// What a component needs to draw itself during one frame: the renderer, its
// texture cache, the game's picture inside the output, the camera's view of the
// world, and a few filled shapes that SDL has no call for.
class RenderContext {
public:
    // `camera` may be null: the world is then seen from the origin, 5 units above and below.
    RenderContext(SDL_Renderer* renderer, TextureCache& textures, PixelRect picture, const Camera* camera);
    // Draws what is still gathered for the bands.
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The renderer, for drawing through SDL directly (what is still pending is drawn first).
    SDL_Renderer* renderer() const {
        drawPending();
        return renderer_;
    }
    // The surface a software renderer draws into, when the caller knows it (an
    // off-screen picture): pictures drawn pixel for pixel and round particles
    // are then blended into it directly.
    void setTargetSurface(SDL_Surface* target);
    // Threads for that direct drawing: it is then gathered and drawn in
    // horizontal bands, all at once before anything goes through SDL and at
    // finish(), with the same pixels as drawn one by one. Null: drawn at once.
    void setBands(DrawingBands* bands);
    // An opaque fill of the target's pixels x, y, w, h (inside the clip
    // rectangle), drawn when the next drawing comes; where that is a picture
    // copied opaque, only the pixels the copy leaves are filled. Needs a target
    // surface. finish() draws a fill still pending.
    void deferFill(int x, int y, int w, int h, Color color);
    // Draws everything still pending into the target.
    void finish() const { drawPending(); }
    TextureCache& textures() const { return textures_; }
    const PixelRect& picture() const { return picture_; }

    // The world as the camera shows it.
    Vec2 worldToPixel(Vec2 world) const;
    float pixelsPerUnitX() const { return ppuX_; }
    float pixelsPerUnitY() const { return ppuY_; }
    float cameraRotation() const { return cameraRotation_; }
    // Whether the renderer works in software, where turned copies are slow: turned
    // sprites are then rasterised turned and copied upright.
    bool softwareRenderer() const { return software_; }

    // Draws a texture into `dst`, turned `clockwiseDegrees` about `turnCentre` (pixels
    // from the top left of `dst`; the centre of `dst` when null), tinted (colour and
    // alpha) by `tint`.
    void drawImage(const TextureCache::Image& image, const PixelRect& dst, float clockwiseDegrees, bool flipX,
                   bool flipY, Color tint, const Vec2* turnCentre = nullptr) const;
    void fillRect(const PixelRect& rect, Color color) const;
    // A convex polygon in pixels, corners in either turning direction.
    void fillConvex(const std::vector<Vec2>& points, Color color) const;
    void fillCircle(Vec2 center, float radius, Color color) const;
    void fillRoundedRect(const PixelRect& rect, float radius, Color color) const;
    // A disc of the pixels whose centres lie within `radius`, blended in one
    // call as a rectangle per row: far cheaper than many small triangles in the
    // software renderer. False for other renderers, which fill triangles
    // quickly: the caller then draws its own shape.
    bool fillDisc(Vec2 centre, float radius, Color color) const;

    // A colour multiplied channel by channel.
    static Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

    // The smallest opaque core (pixels) worth copying apart from its picture's edges.
    static constexpr int kMinOpaqueCore = 256;

private:
    bool drawPixelForPixel(const TextureCache::Image& image, const PixelRect& dst, Color tint) const;
    void blendIntoTarget(const TextureCache::Image& image, int x, int y, const PixelBlend::Tint* tint) const;
    // The target's pixels that drawing may change (inside the clip rectangle), after
    // SDL has drawn what it has queued; false when the target cannot be written.
    bool openTarget(SDL_Rect& area) const;
    // The pending fill goes to the target's drawing.
    void settleFill() const;
    // Everything not yet in the target drawn: before SDL draws anything.
    void drawPending() const;

    SDL_Renderer* renderer_;
    TextureCache& textures_;
    PixelRect picture_;
    Vec2 eye_{};
    float cameraRotation_ = 0;
    float halfW_ = 5.0f * 9.0f / 16.0f;
    float halfH_ = 5.0f;
    float ppuX_ = 1, ppuY_ = 1;
    bool software_ = false;
    SDL_Surface* target_ = nullptr;
    DrawingBands* bands_ = nullptr;
    mutable TargetDrawing drawing_;
    struct PendingFill {
        int x = 0, y = 0, w = 0, h = 0;
        std::uint32_t pixel = 0;
    };
    mutable std::optional<PendingFill> fill_;
};

} // namespace engine
