/*
 * Draws pictures and filled shapes in the order they are asked for, either through SDL's renderer
 * or straight into a known target surface. Direct work goes to drawing_, which may hold it back
 * for the bands, and one opaque fill may wait in fill_. The two routes share the same pixels, so
 * drawPending() empties both stores before SDL draws, and openTarget() makes SDL finish its own
 * queue before direct drawing begins. The camera is read once, in the constructor, so a camera
 * moved later does not change the view here.
 */
#include "platform/render/RenderContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/RowRuns.h"

namespace engine {

namespace {

// Clamps to 0..1, then adds a half so that the cast rounds to nearest: 0.25 gives 63.75 + 0.5,
// which is cut to 64.
Uint8 toByte(float v) {
    const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<Uint8>(c * 255.0f + 0.5f);
}

SDL_Color toSdl(Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

} // namespace

// Without a camera the members' defaults stand. For a 1600 by 900 picture and a half height of 5,
// the half width is 8.89, and both scales come to 90 pixels per unit.
RenderContext::RenderContext(SDL_Renderer* renderer, TextureCache& textures, PixelRect picture, const Camera* camera)
    : renderer_(renderer), textures_(textures), picture_(picture) {
    if (camera) {
        eye_ = camera->object().position().xy();
        cameraRotation_ = camera->object().rotation();
        halfH_ = camera->orthographicSize;
    }
    // As much to each side as the picture's shape allows.
    if (picture.h > 0) halfW_ = halfH_ * picture.w / picture.h;
    // Both halves are divisors below and in worldToPixel(), so a zero, negative or non-finite one
    // becomes 1.
    if (halfW_ <= 0 || !std::isfinite(halfW_)) halfW_ = 1;
    if (halfH_ <= 0 || !std::isfinite(halfH_)) halfH_ = 1;
    SDL_RendererInfo info{};
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    ppuX_ = picture_.w / (2.0f * halfW_);
    ppuY_ = picture_.h / (2.0f * halfH_);
}

// The callback captures `this`, so it must be gone from the cache, which outlives this call,
// before the object is. Only gathered drawing is flushed; a deferred fill needs finish()
// beforehand.
RenderContext::~RenderContext() {
    drawing_.flush();
    if (drawing_.gathering()) textures_.setBeforeRelease({});
}

// Goes through setBands() so that drawing_ learns the new target and the cache callback is chosen
// afresh.
void RenderContext::setTargetSurface(SDL_Surface* target) {
    target_ = target;
    setBands(bands_);
}

void RenderContext::setBands(DrawingBands* bands) {
    bands_ = bands;
    drawing_.setTarget(target_, bands_);
    // A picture the cache lets go must not be waiting in the bands.
    if (drawing_.gathering()) {
        textures_.setBeforeRelease([this] { drawing_.flush(); });
    } else {
        textures_.setBeforeRelease({});
    }
}

// Takes the eye away, undoes the camera's turn, scales the view to 0..1 and flips y. With a half
// height of 5 and a picture 900 high at y 0, a point 2.5 above the eye gives vy 0.75 and lands at
// y 225.
Vec2 RenderContext::worldToPixel(Vec2 world) const {
    const Vec2 local = cameraRotation_ == 0 ? world - eye_ : rotateDegrees(world - eye_, -cameraRotation_);
    const float vx = (local.x + halfW_) / (2.0f * halfW_);
    const float vy = (local.y + halfH_) / (2.0f * halfH_);
    return {picture_.x + vx * picture_.w, picture_.y + (1.0f - vy) * picture_.h};
}

void RenderContext::drawImage(const TextureCache::Image& image, const PixelRect& dst, float clockwiseDegrees,
                              bool flipX, bool flipY, Color tint, const Vec2* turnCentre) const {
    if (!image.texture || dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
    // Modulation stays with the texture after the call, so it is set for white and opaque tints
    // too; otherwise the last tint would show.
    SDL_SetTextureColorMod(image.texture, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(image.texture, toByte(tint.a));
    const SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    int flip = SDL_FLIP_NONE;
    if (flipX) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY) flip |= SDL_FLIP_VERTICAL;
    // Whole turns drop out, so 720 degrees takes the cheaper upright route.
    const double angle = std::fmod(static_cast<double>(clockwiseDegrees), 360.0);
    if (std::abs(angle) < 1e-3) {
        if (flip == SDL_FLIP_NONE) {
            // Tried before drawPending(), because a direct picture can join what is already
            // gathered instead of forcing it out.
            if (drawPixelForPixel(image, dst, tint)) return; // a direct copy fills what it leaves itself
            drawPending();
            SDL_RenderCopyF(renderer_, image.texture, nullptr, &d);
        } else {
            drawPending();
            SDL_RenderCopyExF(renderer_, image.texture, nullptr, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }
    drawPending();
    // Turned pictures go as two textured triangles: the software renderer maps them
    // pixel by pixel, where a turned copy would rotate a whole new surface each time.
    const Vec2 c = turnCentre ? Vec2{dst.x + turnCentre->x, dst.y + turnCentre->y}
                              : Vec2{dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f};
    const float rad = static_cast<float>(angle) * kDegToRad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // With y pointing down, this turns clockwise for positive angles: at 90 degrees a point one
    // pixel right of the centre goes to one pixel below it.
    auto corner = [&](float x, float y) {
        const float dx = x - c.x, dy = y - c.y;
        return SDL_FPoint{c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
    };
    // Flipping swaps the texture coordinates, so the corners' positions stay the same.
    const float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float v0 = flipY ? 1.0f : 0.0f, v1 = 1.0f - v0;
    const SDL_Color colour = toSdl(tint);
    // The vertices carry the tint here, so the modulation set above goes back to neutral.
    SDL_SetTextureColorMod(image.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(image.texture, 255);
    const SDL_Vertex vertices[4] = {{corner(dst.x, dst.y), colour, {u0, v0}},
                                    {corner(dst.x + dst.w, dst.y), colour, {u1, v0}},
                                    {corner(dst.x + dst.w, dst.y + dst.h), colour, {u1, v1}},
                                    {corner(dst.x, dst.y + dst.h), colour, {u0, v1}}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, image.texture, vertices, 4, indices, 6);
}

// A picture drawn pixel for pixel: into a known target surface it is blended
// directly, run by run (tinted ones too); otherwise, untinted, its opaque core
// is copied and only the bands around it are blended (not worth the extra
// copies for a small core). Each gives the same pixels as SDL's one blended
// copy, in a fraction of the time.
bool RenderContext::drawPixelForPixel(const TextureCache::Image& image, const PixelRect& dst, Color tint) const {
    // Only an unscaled picture at whole pixels maps one to one; a position such as 10.5 is left to
    // SDL's general copy.
    if (dst.w != static_cast<float>(image.width) || dst.h != static_cast<float>(image.height)) return false;
    if (dst.x != std::floor(dst.x) || dst.y != std::floor(dst.y)) return false;
    // Judged on the rounded bytes, which are what the blending uses: a channel of 0.999 becomes
    // 255 and counts as untinted.
    const PixelBlend::Tint bytes{toByte(tint.r), toByte(tint.g), toByte(tint.b), toByte(tint.a)};
    const bool untinted = bytes.r == 255 && bytes.g == 255 && bytes.b == 255 && bytes.a == 255;
    if (target_ && image.pixels && image.runs) {
        blendIntoTarget(image, static_cast<int>(dst.x), static_cast<int>(dst.y), untinted ? nullptr : &bytes);
        return true;
    }
    if (!untinted) return false;
    const TextureCache::Rect& core = image.opaqueCore;
    // A core of 16 by 16 just qualifies, one of 15 by 17 does not.
    if (core.w * core.h < kMinOpaqueCore) return false;
    drawPending();
    auto copy = [&](int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) return;
        const SDL_Rect from{x, y, w, h};
        const SDL_FRect to{dst.x + static_cast<float>(x), dst.y + static_cast<float>(y), static_cast<float>(w),
                           static_cast<float>(h)};
        SDL_RenderCopyF(renderer_, image.texture, &from, &to);
    };
    // The blend mode belongs to the texture, so it must return to blending before the edges are
    // copied and for later draws.
    SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_NONE);
    copy(core.x, core.y, core.w, core.h);
    SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
    const int right = core.x + core.w, bottom = core.y + core.h;
    // Top and bottom bands take the full width, the side bands only the core's height, so no pixel
    // is blended twice. A 32 by 32 picture with a 24 by 24 core at 4, 4 leaves 128 + 128 + 96 + 96
    // = 448 pixels to blend.
    copy(0, 0, image.width, core.y);
    copy(0, bottom, image.width, image.height - bottom);
    copy(0, core.y, core.x, core.h);
    copy(right, core.y, image.width - right, core.h);
    return true;
}

// fill_ has room for one fill, so an earlier one is settled first. Without a target nothing can
// wait, and the fill is drawn at once. The colour's alpha is ignored on both routes.
void RenderContext::deferFill(int x, int y, int w, int h, Color color) {
    settleFill();
    const SDL_Color c = toSdl(color);
    if (!target_) {
        fillRect({static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)},
                 {color.r, color.g, color.b, 1});
        return;
    }
    // Where SDL's fill would land now: inside the target and the clip rectangle.
    SDL_Rect rect{x, y, w, h};
    // Clipped now, not when drawn, since the clip rectangle may change in between. A fill wholly
    // outside leaves nothing pending.
    SDL_Rect bounds{0, 0, target_->w, target_->h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return;
    }
    if (!SDL_IntersectRect(&rect, &bounds, &rect)) return;
    fill_ = PendingFill{rect.x, rect.y, rect.w, rect.h, SDL_MapRGBA(target_->format, c.r, c.g, c.b, 255)};
}

// Moves the fill into drawing_, behind what is gathered there. fill_ is emptied first, so if the
// target cannot be opened the fill is dropped, not retried.
void RenderContext::settleFill() const {
    if (!fill_) return;
    const PendingFill f = *fill_;
    fill_.reset();
    SDL_Rect area{};
    if (!openTarget(area)) return;
    drawing_.fill({f.x, f.y, f.w, f.h}, f.pixel);
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
}

// The fill was asked for after anything already gathered, so it must join drawing_ before the
// flush.
void RenderContext::drawPending() const {
    settleFill();
    drawing_.flush();
}

// Needs a target_. After true, the caller must unlock a surface that needs locking; after false,
// no lock is held. Flushing SDL first puts its earlier drawing beneath what is written next.
bool RenderContext::openTarget(SDL_Rect& area) const {
    SDL_RenderFlush(renderer_);
    area = {0, 0, target_->w, target_->h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&area, &clip, &area)) return false;
    }
    return !SDL_MUSTLOCK(target_) || SDL_LockSurface(target_) == 0;
}

bool RenderContext::fillDisc(Vec2 centre, float radius, Color color) const {
    settleFill();
    if (!software_) return false;
    // True means there is nothing left for the caller to draw. The negated test also catches a
    // radius that is not a number.
    if (!(radius > 0) || color.a <= 0) return true;
    static std::vector<SDL_Rect> rows; // drawing is on the main thread only
    rows.clear();
    // Pixel centres lie at y + 0.5. For centre 10 and radius 2 the rows run from 8 to 11, and in
    // row 8 the half width is 1.32, which covers pixels 9 and 10.
    const int top = static_cast<int>(std::ceil(centre.y - radius - 0.5f));
    const int bottom = static_cast<int>(std::floor(centre.y + radius - 0.5f));
    for (int y = top; y <= bottom; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - centre.y;
        const float reach = radius * radius - dy * dy;
        // Rounding at the outermost rows can leave this just below zero, where the square root
        // would fail.
        if (reach < 0) continue;
        const float half = std::sqrt(reach);
        const int left = static_cast<int>(std::ceil(centre.x - half - 0.5f));
        const int right = static_cast<int>(std::floor(centre.x + half - 0.5f));
        if (right >= left) rows.push_back({left, y, right - left + 1, 1});
    }
    if (rows.empty()) return true;
    const SDL_Color c = toSdl(color);
    SDL_Rect area{};
    // openTarget() comes last in the test, so the lock is taken only when this branch will release
    // it. Opaque discs go through SDL below.
    if (target_ && c.a != 255 && openTarget(area)) {
        // SDL's blended fill, row by row inside the clip rectangle.
        static std::vector<TargetDrawing::Rect> inside;
        inside.clear();
        for (const SDL_Rect& r : rows) {
            if (r.y < area.y || r.y >= area.y + area.h) continue;
            const int left = std::max(r.x, area.x), right = std::min(r.x + r.w, area.x + area.w);
            if (left < right) inside.push_back({left, r.y, right - left, 1});
        }
        drawing_.fillRows(inside, {c.r, c.g, c.b, c.a});
        if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
        return true;
    }
    drawPending();
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRects(renderer_, rows.data(), static_cast<int>(rows.size()));
    return true;
}

// The same pixels as SDL's blended copy, without its per-pixel dispatch: what
// SDL has queued is drawn first, then the picture's runs go straight into the
// target inside the clip rectangle, clear stretches skipped, opaque ones copied
// (untinted), the rest blended.
void RenderContext::blendIntoTarget(const TextureCache::Image& image, int x, int y,
                                    const PixelBlend::Tint* tint) const {
    // A tinted picture has no pixels copied opaque, so it needs the whole fill beneath it. Settled
    // here because settleFill() opens and unlocks the target itself.
    if (fill_ && tint) settleFill();
    SDL_Rect area{};
    if (!openTarget(area)) {
        settleFill();
        return;
    }
    const SDL_Rect box{x, y, image.width, image.height};
    SDL_Rect drawn{};
    const bool overlaps = SDL_IntersectRect(&area, &box, &drawn);
    if (fill_) {
        // The pending fill, but for the pixels that this picture copies opaque.
        const PendingFill f = *fill_;
        fill_.reset();
        const TargetDrawing::Rect where =
            overlaps ? TargetDrawing::Rect{drawn.x, drawn.y, drawn.w, drawn.h} : TargetDrawing::Rect{};
        // Must come before the picture, whose blended pixels read the fill below them. With no
        // overlap the rectangle passed is empty.
        drawing_.fillAround({f.x, f.y, f.w, f.h}, f.pixel, image.pixels, image.runs, x, y, where);
    }
    if (overlaps) drawing_.picture(image.pixels, image.runs, x, y, {drawn.x, drawn.y, drawn.w, drawn.h}, tint);
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
}

// Pending drawing goes out even when the rectangle turns out to be empty or clear.
void RenderContext::fillRect(const PixelRect& rect, Color color) const {
    drawPending();
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0) return;
    const SDL_Color c = toSdl(color);
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(renderer_, &r);
}

void RenderContext::fillConvex(const std::vector<Vec2>& points, Color color) const {
    drawPending();
    if (points.size() < 3 || color.a <= 0) return;
    const SDL_Color c = toSdl(color);
    std::vector<SDL_Vertex> vertices(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) vertices[i] = {{points[i].x, points[i].y}, c, {0, 0}};
    std::vector<int> indices;
    indices.reserve((points.size() - 2) * 3);
    // A fan from the first corner, which covers the shape exactly only if it is convex. Five
    // points give 0 1 2, 0 2 3 and 0 3 4: points minus two triangles, as reserved above.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void RenderContext::fillCircle(Vec2 center, float radius, Color color) const {
    if (radius <= 0) return;
    // More sides for larger circles, within limits: radius 10 gives 16, radius 40 gives 30, radius
    // 200 gives 96.
    const int segments = std::clamp(static_cast<int>(radius * 0.75f), 16, 96);
    std::vector<Vec2> points(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        points[static_cast<std::size_t>(i)] = {center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
    }
    fillConvex(points, color);
}

void RenderContext::fillRoundedRect(const PixelRect& rect, float radius, Color color) const {
    if (rect.w <= 0 || rect.h <= 0) return;
    // Held to half the shorter side so that the corner arcs cannot cross: a 20 by 10 rectangle
    // asked for 8 gets 5.
    radius = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) * 0.5f);
    if (radius < 0.5f) {
        fillRect(rect, color);
        return;
    }
    // Steps per quarter arc, with both ends included: radius 20 gives 10 steps, so 11 points a
    // corner and 44 in all.
    const int perCorner = std::clamp(static_cast<int>(radius * 0.5f), 4, 24);
    const Vec2 centres[4] = {{rect.x + rect.w - radius, rect.y + rect.h - radius},
                             {rect.x + radius, rect.y + rect.h - radius},
                             {rect.x + radius, rect.y + radius},
                             {rect.x + rect.w - radius, rect.y + radius}};
    std::vector<Vec2> points;
    points.reserve(static_cast<std::size_t>(4 * (perCorner + 1)));
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= perCorner; ++i) {
            // Corners in turn: lower right, lower left, upper left, upper right (y down).
            const float a = (static_cast<float>(corner) + static_cast<float>(i) / perCorner) * 0.5f * kPi;
            // Each corner starts at the angle where the last one ended, so the straight sides
            // arise from joining neighbouring arcs. Corner 1 starts at 90 degrees, which is its
            // lowest point, on the bottom edge.
            points.push_back({centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
        }
    }
    fillConvex(points, color);
}

} // namespace engine
