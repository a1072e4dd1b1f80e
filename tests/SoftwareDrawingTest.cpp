// Shortcuts of the software renderer. It copies the opaque core of a picture
// and blends only the bands around it: the core must be opaque through and
// through, as large as the picture allows, and drawing in parts must give
// exactly the pixels one blended copy of the whole picture gives, wherever the
// picture lands. Round particles go as discs of rows: exactly the pixels whose
// centres lie within the radius, blended in the particle's colour.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/OffscreenTarget.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteSource.h"
#include "platform/render/TextureCache.h"

namespace {

using engine::TextureCache;

struct CoreCase {
    const char* name;
    std::vector<std::string> alpha; // '#' opaque, '+' half see-through, '.' clear
    TextureCache::Rect core;
};
void PrintTo(const CoreCase& c, std::ostream* os) { *os << c.name; }

class OpaqueCoreTest : public ::testing::TestWithParam<CoreCase> {};

TEST_P(OpaqueCoreTest, IsTheLargestRectangleWithoutASeeThroughPixel) {
    const CoreCase& c = GetParam();
    const int h = static_cast<int>(c.alpha.size());
    const int w = static_cast<int>(c.alpha[0].size());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const char m = c.alpha[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            row[x] = SDL_MapRGBA(s->format, 200, 100, 50, m == '#' ? 255 : (m == '+' ? 128 : 0));
        }
    }
    EXPECT_EQ(TextureCache::opaqueCore(s), c.core);
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Masks, OpaqueCoreTest,
                         ::testing::Values(CoreCase{"AllOpaque", {"###", "###"}, {0, 0, 3, 2}},
                                           CoreCase{
                                               "SoftEdgeAllAround", {"+++++", "+###+", "+###+", "+++++"}, {1, 1, 3, 2}},
                                           CoreCase{"SoftLastColumn", {"###+", "###+", "###+"}, {0, 0, 3, 3}},
                                           // The wide arm of an L beats the tall one.
                                           CoreCase{"LShape", {"#...", "#...", "####", "####"}, {0, 2, 4, 2}},
                                           CoreCase{"Diagonal", {"#..", ".#.", "..#"}, {0, 0, 1, 1}},
                                           CoreCase{"NothingOpaque", {"++", ".."}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpaqueCore, APictureWithoutAlphaHasNone) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 20, 30));
    EXPECT_EQ(TextureCache::opaqueCore(s), TextureCache::Rect{});
    SDL_FreeSurface(s);
}

// A backdrop with colour, see-through and clear parts, so that any pixel drawn
// twice, missed or blended where it should be copied shows.
void paintBackdrop(engine::OffscreenTarget& t) {
    SDL_Renderer* r = t.renderer();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    for (int i = 0; i < 12; ++i) {
        SDL_SetRenderDrawColor(r, static_cast<Uint8>(40 * i), static_cast<Uint8>(255 - 20 * i),
                               static_cast<Uint8>(90 + 13 * i), static_cast<Uint8>(i % 3 == 0 ? 0 : 60 + 16 * i));
        const SDL_Rect band{i * 17, 0, 17, t.height()};
        SDL_RenderFillRect(r, &band);
    }
}

std::vector<Uint8> pixelsOf(engine::OffscreenTarget& t) {
    SDL_RenderFlush(t.renderer());
    SDL_Surface* s = t.surface();
    std::vector<Uint8> bytes(static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h));
    std::memcpy(bytes.data(), s->pixels, bytes.size());
    return bytes;
}

struct PlacementCase {
    const char* name;
    const char* picture; // a shipped sprite
    int w, h;            // drawn size in pixels
    int x, y;            // top left in the target
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class CoreCopyTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CoreCopyTest, DrawsThePixelsOfOneBlendedCopy) {
    const PlacementCase& c = GetParam();
    auto source = engine::SpriteSource::get(std::filesystem::path(SUNNYSIDE_SOURCE_ASSETS) / "Sprites" /
                                            (std::string(c.picture) + ".svg"));
    ASSERT_TRUE(source);
    engine::OffscreenTarget parts(200, 160), whole(200, 160);
    ASSERT_TRUE(parts.valid() && whole.valid());
    const TextureCache::Image a = parts.textures().sprite(*source, c.w, c.h);
    const TextureCache::Image b = whole.textures().sprite(*source, c.w, c.h);
    ASSERT_TRUE(a && b);
    const TextureCache::Rect& core = a.opaqueCore;
    ASSERT_GE(core.w * core.h, engine::RenderContext::kMinOpaqueCore) << "a core large enough to be copied apart";

    // Through the renderer's copies, and blended straight into the known target
    // surface; both inside a clip rectangle, as the game's picture is.
    const SDL_Rect clip{4, 3, 190, 150};
    for (const bool direct : {false, true}) {
        paintBackdrop(parts);
        paintBackdrop(whole);
        SDL_RenderSetClipRect(parts.renderer(), &clip);
        SDL_RenderSetClipRect(whole.renderer(), &clip);
        engine::RenderContext context(parts.renderer(), parts.textures(), {0, 0, 200, 160}, nullptr);
        if (direct) context.setTargetSurface(parts.surface());
        const engine::PixelRect dst{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.w),
                                    static_cast<float>(c.h)};
        context.drawImage(a, dst, 0, false, false, engine::Color::white());
        const SDL_Rect at{c.x, c.y, c.w, c.h};
        SDL_RenderCopy(whole.renderer(), b.texture, nullptr, &at);
        EXPECT_TRUE(pixelsOf(parts) == pixelsOf(whole)) << (direct ? "blended into the target" : "copied by SDL");
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, CoreCopyTest,
                         ::testing::Values(PlacementCase{"PlankInside", "plank", 120, 40, 30, 50},
                                           PlacementCase{"EggInside", "egg", 60, 80, 70, 40},
                                           PlacementCase{"BlockOverTheLeftEdge", "block", 80, 80, -30, 20},
                                           PlacementCase{"BackgroundOverTheCorner", "background", 150, 266, 90, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every source alpha over target pixels of several alphas, colours on both
// sides: a row blended here equals SDL's blended copy of it, bit for bit.
TEST(PixelBlendTest, BlendsAsSdlDoesForEveryAlpha) {
    constexpr int kW = 256, kH = 6;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(source && ours && sdl);
    const Uint8 targetAlpha[kH] = {0, 1, 77, 128, 254, 255};
    for (int y = 0; y < kH; ++y) {
        auto* s = reinterpret_cast<Uint32*>(static_cast<Uint8*>(source->pixels) + y * source->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ours->pixels) + y * ours->pitch);
        for (int x = 0; x < kW; ++x) {
            s[x] = SDL_MapRGBA(source->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(255 - x),
                               static_cast<Uint8>(x * 13 + y), static_cast<Uint8>(x));
            d[x] = SDL_MapRGBA(ours->format, static_cast<Uint8>(255 - x * 3), static_cast<Uint8>(x * 5 + y * 40),
                               static_cast<Uint8>(x), targetAlpha[y]);
        }
    }
    std::memcpy(sdl->pixels, ours->pixels, static_cast<std::size_t>(ours->pitch) * kH);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_BlitSurface(source, nullptr, sdl, nullptr), 0);
    for (int y = 0; y < kH; ++y) {
        // Odd lengths and offsets, so the four-at-a-time part and the rest both count.
        for (const auto& [begin, end] : {std::pair{0, 3}, std::pair{3, 200}, std::pair{200, 256}}) {
            engine::PixelBlend::row(
                reinterpret_cast<const std::uint32_t*>(static_cast<Uint8*>(source->pixels) + y * source->pitch) + begin,
                reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(ours->pixels) + y * ours->pitch) + begin,
                end - begin);
        }
    }
    for (int y = 0; y < kH; ++y) {
        EXPECT_EQ(std::memcmp(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                              static_cast<Uint8*>(sdl->pixels) + y * sdl->pitch, kW * 4),
                  0)
            << "target alpha " << int(targetAlpha[y]);
    }
    SDL_FreeSurface(source);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdl);
}

struct DiscCase {
    const char* name;
    engine::Vec2 centre;
    float radius;
};
void PrintTo(const DiscCase& c, std::ostream* os) { *os << c.name; }

class DiscTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(DiscTest, CoversThePixelsWhoseCentresLieWithinTheRadius) {
    const DiscCase& c = GetParam();
    engine::OffscreenTarget t(40, 30);
    ASSERT_TRUE(t.valid());
    SDL_Renderer* r = t.renderer();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 200, 255);
    SDL_RenderClear(r);
    engine::RenderContext context(r, t.textures(), {0, 0, 40, 30}, nullptr);
    ASSERT_TRUE(context.fillDisc(c.centre, c.radius, {1, 0, 0, 0.5f}));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c.centre.x, dy = static_cast<float>(y) + 0.5f - c.centre.y;
            const bool inside = dx * dx + dy * dy <= c.radius * c.radius;
            const engine::OffscreenTarget::Pixel p = t.pixel(x, y);
            if (inside) {
                EXPECT_NEAR(p.r, 128, 1) << x << "," << y;
                EXPECT_NEAR(p.b, 100, 1) << x << "," << y;
            } else {
                EXPECT_EQ(p, (engine::OffscreenTarget::Pixel{0, 0, 200, 255})) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscTest,
                         ::testing::Values(DiscCase{"OnAPixelCorner", {20, 15}, 6},
                                           DiscCase{"OffCentre", {9.3f, 7.8f}, 4.6f},
                                           DiscCase{"SmallerThanAPixel", {5.5f, 5.5f}, 0.4f},
                                           DiscCase{"OverTheEdge", {38.2f, 1.5f}, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
