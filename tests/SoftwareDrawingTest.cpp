// Shortcuts of the software renderer. It copies the opaque core of a picture
// and blends only the bands around it, or, into a known target, draws the
// picture's rows as runs (clear stretches skipped, opaque ones copied, the rest
// blended, tinted pictures with SDL's tinted arithmetic): the core must be
// opaque through and through, as large as the picture allows, and drawing in
// parts must give exactly the pixels one blended copy of the whole picture
// gives, wherever the picture lands and whatever its tint. Round particles go
// as discs of rows: exactly the pixels whose centres lie within the radius,
// blended in the particle's colour as SDL's blended fill does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/OffscreenTarget.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RowRuns.h"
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

struct RunsCase {
    const char* name;
    std::string alpha; // '#' opaque, '+' half see-through, '.' clear
    std::vector<engine::RowRuns::Run> runs;
};
void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }

class RowRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(RowRunsTest, SkipLongClearStretchesAndCopyLongOpaqueOnes) {
    const RunsCase& c = GetParam();
    const int w = static_cast<int>(c.alpha.size());
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const char m = c.alpha[static_cast<std::size_t>(x)];
        row[static_cast<std::size_t>(x)] = (m == '#' ? 0xFF000000u : (m == '+' ? 0x80000000u : 0u)) | 0x336699u;
    }
    // The row twice, so the second row's runs must not mix with the first's.
    std::vector<std::uint32_t> twice = row;
    twice.insert(twice.end(), row.begin(), row.end());
    const engine::RowRuns runs(twice.data(), w, 2, w);
    ASSERT_EQ(runs.height(), 2);
    for (int y = 0; y < 2; ++y) {
        const auto got = runs.row(y);
        EXPECT_EQ(std::vector<engine::RowRuns::Run>(got.begin(), got.end()), c.runs) << "row " << y;
    }
}

std::string repeat(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }
constexpr int kGap = engine::RowRuns::kMinGap;
constexpr int kCopy = engine::RowRuns::kMinCopy;

INSTANTIATE_TEST_SUITE_P(
    Rows, RowRunsTest,
    ::testing::Values(RunsCase{"Clear", "..........", {}},
                      // Blended runs grow to whole groups of four into clear pixels after them ...
                      RunsCase{"ClearEndsLeftOut", "...++...", {{3, 7, false}}},
                      // ... or before them, where the row ends too soon.
                      RunsCase{
                          "LongGapSplits", "+" + repeat(kGap, '.') + "+", {{0, 4, false}, {kGap - 2, kGap + 2, false}}},
                      RunsCase{"ShortGapStaysInside", "+" + repeat(kGap - 1, '.') + "+", {{0, kGap + 1, false}}},
                      // ... or into the copied run beside them.
                      RunsCase{"LongOpaqueCopied",
                               "++" + repeat(kCopy, '#') + "+",
                               {{0, 4, false}, {4, kCopy - 1, true}, {kCopy - 1, kCopy + 3, false}}},
                      RunsCase{"ShortOpaqueBlended", "+" + repeat(kCopy - 1, '#') + "+", {{0, kCopy + 1, false}}},
                      RunsCase{"OpaqueToTheEdges", repeat(kCopy, '#'), {{0, kCopy, true}}},
                      // A gap inside an opaque stretch splits it; each part is judged alone.
                      RunsCase{"OpaqueAroundAGap",
                               repeat(kCopy, '#') + "." + repeat(kCopy - 1, '#'),
                               {{0, kCopy, true}, {kCopy, 2 * kCopy, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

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

// The case's picture rastered at its size for each of two targets: `ours`
// draws through the game's drawing, `theirs` through SDL's own copy.
class CoreCopyTest : public ::testing::TestWithParam<PlacementCase> {
protected:
    void SetUp() override {
        const PlacementCase& c = GetParam();
        source = engine::SpriteSource::get(std::filesystem::path(SUNNYSIDE_SOURCE_ASSETS) / "Sprites" /
                                           (std::string(c.picture) + ".svg"));
        ASSERT_TRUE(source);
        ASSERT_TRUE(ours.valid() && theirs.valid());
        a = ours.textures().sprite(*source, c.w, c.h);
        b = theirs.textures().sprite(*source, c.w, c.h);
        ASSERT_TRUE(a && b);
    }
    std::shared_ptr<const engine::SpriteSource> source;
    engine::OffscreenTarget ours{200, 160}, theirs{200, 160};
    TextureCache::Image a, b;
};

TEST_P(CoreCopyTest, DrawsThePixelsOfOneBlendedCopy) {
    const PlacementCase& c = GetParam();
    const TextureCache::Rect& core = a.opaqueCore;
    ASSERT_GE(core.w * core.h, engine::RenderContext::kMinOpaqueCore) << "a core large enough to be copied apart";

    // Through the renderer's copies, and blended straight into the known target
    // surface; both inside a clip rectangle, as the game's picture is.
    const SDL_Rect clip{4, 3, 190, 150};
    for (const bool direct : {false, true}) {
        paintBackdrop(ours);
        paintBackdrop(theirs);
        SDL_RenderSetClipRect(ours.renderer(), &clip);
        SDL_RenderSetClipRect(theirs.renderer(), &clip);
        engine::RenderContext context(ours.renderer(), ours.textures(), {0, 0, 200, 160}, nullptr);
        if (direct) context.setTargetSurface(ours.surface());
        // Pixel for pixel: the raster's own size (a sprite keeps its shape inside the box asked for).
        const engine::PixelRect dst{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(a.width),
                                    static_cast<float>(a.height)};
        context.drawImage(a, dst, 0, false, false, engine::Color::white());
        const SDL_Rect at{c.x, c.y, b.width, b.height};
        SDL_RenderCopy(theirs.renderer(), b.texture, nullptr, &at);
        EXPECT_TRUE(pixelsOf(ours) == pixelsOf(theirs)) << (direct ? "blended into the target" : "copied by SDL");
    }
}

// Tinted (colour, alpha, both; as sprites fade and texts are coloured), the
// picture's runs blended into the target give SDL's tinted copy exactly.
TEST_P(CoreCopyTest, ATintedPictureDrawsThePixelsOfOneTintedCopy) {
    const PlacementCase& c = GetParam();
    const SDL_Rect clip{4, 3, 190, 150};
    for (const engine::Color tint : {engine::Color{0.9f, 0.3f, 0.1f, 1}, engine::Color{1, 1, 1, 0.45f},
                                     engine::Color{0.2f, 0.8f, 1, 0.7f}, engine::Color{0, 0, 0, 0.01f}}) {
        paintBackdrop(ours);
        paintBackdrop(theirs);
        SDL_RenderSetClipRect(ours.renderer(), &clip);
        SDL_RenderSetClipRect(theirs.renderer(), &clip);
        engine::RenderContext context(ours.renderer(), ours.textures(), {0, 0, 200, 160}, nullptr);
        context.setTargetSurface(ours.surface());
        context.drawImage(a,
                          {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(a.width),
                           static_cast<float>(a.height)},
                          0, false, false, tint);
        engine::RenderContext sdl(theirs.renderer(), theirs.textures(), {0, 0, 200, 160}, nullptr);
        sdl.drawImage(b,
                      {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(b.width),
                       static_cast<float>(b.height)},
                      0, false, false, tint);
        EXPECT_TRUE(pixelsOf(ours) == pixelsOf(theirs))
            << "tint " << tint.r << " " << tint.g << " " << tint.b << " " << tint.a;
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, CoreCopyTest,
                         ::testing::Values(PlacementCase{"PlankInside", "plank", 120, 40, 30, 50},
                                           PlacementCase{"EggInside", "egg", 60, 80, 70, 40},
                                           PlacementCase{"BlockOverTheLeftEdge", "block", 80, 80, -30, 20},
                                           PlacementCase{"BackgroundOverTheCorner", "background", 150, 266, 90, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

Uint8 sourceAlpha(int x, int y) {
    if (x >= 256) return x < 256 + 16 ? 0 : 255;
    return static_cast<Uint8>((x + 37 * y) % 256);
}

// The rows both blend tests start from: colours on both sides, every source
// alpha in each row (see sourceAlpha), one target alpha per row.
void paintRows(SDL_Surface* source, SDL_Surface* target, const Uint8* targetAlpha) {
    for (int y = 0; y < source->h; ++y) {
        auto* s = reinterpret_cast<Uint32*>(static_cast<Uint8*>(source->pixels) + y * source->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
        for (int x = 0; x < source->w; ++x) {
            s[x] = SDL_MapRGBA(source->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(255 - x),
                               static_cast<Uint8>(x * 13 + y), sourceAlpha(x, y));
            d[x] = SDL_MapRGBA(target->format, static_cast<Uint8>(255 - x * 3), static_cast<Uint8>(x * 5 + y * 40),
                               static_cast<Uint8>(x), targetAlpha[y]);
        }
    }
}

// The rows both blend tests work on: a source, our blended copy and SDL's, each
// with every alpha in each row (starting elsewhere in each, so clear and opaque
// pixels fall inside the wide groups too), then a clear and an opaque stretch.
class BlendRowsTest : public ::testing::Test {
protected:
    static constexpr int kW = 256 + 32, kH = 6;
    static constexpr Uint8 targetAlpha[kH] = {0, 1, 77, 128, 254, 255};

    void SetUp() override { ASSERT_TRUE(source && ours && sdl); }
    void TearDown() override {
        SDL_FreeSurface(source);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdl);
    }

    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
};

// Every source alpha over target pixels of several alphas, colours on both
// sides: a row blended here equals SDL's blended copy of it, bit for bit.
TEST_F(BlendRowsTest, BlendsAsSdlDoesForEveryAlpha) {
    paintRows(source, ours, targetAlpha);
    std::memcpy(sdl->pixels, ours->pixels, static_cast<std::size_t>(ours->pitch) * kH);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_BlitSurface(source, nullptr, sdl, nullptr), 0);
    std::vector<Uint8> start(static_cast<std::size_t>(ours->pitch) * kH);
    std::memcpy(start.data(), ours->pixels, start.size());
    // The row as the processor allows (eight at a time where it can) and four at a time.
    for (const auto blend : {&engine::PixelBlend::row, &engine::PixelBlend::rowByFours}) {
        std::memcpy(ours->pixels, start.data(), start.size());
        for (int y = 0; y < kH; ++y) {
            // Odd lengths and offsets, so the wide parts and the rest all count.
            for (const auto& [begin, end] : {std::pair{0, 3}, std::pair{3, 200}, std::pair{200, kW}}) {
                blend(reinterpret_cast<const std::uint32_t*>(static_cast<Uint8*>(source->pixels) + y * source->pitch) +
                          begin,
                      reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(ours->pixels) + y * ours->pitch) + begin,
                      end - begin);
            }
        }
        for (int y = 0; y < kH; ++y) {
            EXPECT_EQ(std::memcmp(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                                  static_cast<Uint8*>(sdl->pixels) + y * sdl->pitch, kW * 4),
                      0)
                << "target alpha " << int(targetAlpha[y])
                << (blend == &engine::PixelBlend::row && engine::PixelBlend::eightAtATime() ? ", eight at a time" : "");
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The blending asks the processor itself whether it has AVX2 (and the system its
// registers); the answer must be the compiler's, or the wide rows are never used.
TEST(PixelBlendTest, UsesEightAtATimeWhereTheProcessorCan) {
    __builtin_cpu_init();
    EXPECT_EQ(engine::PixelBlend::eightAtATime(), __builtin_cpu_supports("avx2") != 0);
}
#endif

// The picture's own fill is left to the first drawing, which skips what it
// copies opaque: whatever comes first (nothing, an opaque picture over part of
// the fill, a tinted or a stretched one, SDL called directly), the pixels are
// those of filling at once and drawing after.
TEST(SoftwareDrawing, AFillLeftToTheFirstDrawingGivesThePixelsOfFillingFirst) {
    const std::filesystem::path sprites = std::filesystem::path(SUNNYSIDE_SOURCE_ASSETS) / "Sprites";
    auto background = engine::SpriteSource::get(sprites / "background.svg");
    auto egg = engine::SpriteSource::get(sprites / "egg.svg");
    ASSERT_TRUE(background && egg);
    using Step = std::function<void(const engine::RenderContext&, TextureCache&)>;
    const auto picture = [](const engine::SpriteSource& s, int w, int h, float x, float y, engine::Color tint,
                            float scale = 1) {
        return [&s, w, h, x, y, tint, scale](const engine::RenderContext& context, TextureCache& textures) {
            const TextureCache::Image image = textures.sprite(s, w, h);
            context.drawImage(image,
                              {x, y, static_cast<float>(image.width) * scale, static_cast<float>(image.height) * scale},
                              0, false, false, tint);
        };
    };
    const engine::Color white = engine::Color::white();
    const std::pair<const char*, std::vector<Step>> cases[] = {
        {"nothing", {}},
        {"an opaque picture over part of it",
         {picture(*egg, 60, 80, 70, 40, white), picture(*background, 150, 266, -20, 30, white)}},
        {"a tinted picture", {picture(*egg, 60, 80, 70, 40, {1, 0.5f, 0.5f, 0.8f})}},
        {"a stretched picture", {picture(*background, 150, 266, 10, 10, white, 1.5f)}},
        {"SDL called directly", {[](const engine::RenderContext& context, TextureCache&) {
             const SDL_Rect r{50, 50, 60, 40};
             SDL_SetRenderDrawBlendMode(context.renderer(), SDL_BLENDMODE_BLEND);
             SDL_SetRenderDrawColor(context.renderer(), 0, 0, 0, 128);
             SDL_RenderFillRect(context.renderer(), &r);
         }}},
    };
    const engine::Color fill{0.98f, 0.93f, 0.78f, 1};
    const SDL_Rect clip{6, 5, 180, 140};
    for (const auto& [name, steps] : cases) {
        engine::OffscreenTarget first(200, 160), deferred(200, 160);
        ASSERT_TRUE(first.valid() && deferred.valid());
        for (engine::OffscreenTarget* t : {&first, &deferred}) {
            paintBackdrop(*t);
            SDL_RenderSetClipRect(t->renderer(), &clip);
            engine::RenderContext context(t->renderer(), t->textures(), {0, 0, 200, 160}, nullptr);
            context.setTargetSurface(t->surface());
            if (t == &first) {
                SDL_SetRenderDrawBlendMode(t->renderer(), SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(t->renderer(), 250, 237, 199, 255);
                SDL_RenderFillRect(t->renderer(), &clip);
            } else {
                // Asked larger than the clip rectangle, as SDL's fill would be clipped.
                context.deferFill(0, 0, 200, 160, fill);
            }
            for (const Step& step : steps) step(context, t->textures());
            context.finish();
        }
        EXPECT_TRUE(pixelsOf(first) == pixelsOf(deferred)) << name;
    }
}

// A text, drawn in its colour as screens draw texts: the same pixels as SDL's tinted copy.
TEST(SoftwareDrawing, ATextDrawsThePixelsOfOneTintedCopy) {
    engine::OffscreenTarget direct(300, 80), whole(300, 80);
    ASSERT_TRUE(direct.valid() && whole.valid());
    const TextureCache::Image a = direct.textures().text("STAGE 12 - keep it in the pan", 28, true, 0, 0);
    const TextureCache::Image b = whole.textures().text("STAGE 12 - keep it in the pan", 28, true, 0, 0);
    if (!a || !b) GTEST_SKIP() << "no font installed";
    ASSERT_TRUE(a.runs);
    paintBackdrop(direct);
    paintBackdrop(whole);
    const engine::Color tint{0.35f, 0.2f, 0.1f, 0.85f};
    const engine::PixelRect at{-6, 9, static_cast<float>(a.width), static_cast<float>(a.height)};
    engine::RenderContext context(direct.renderer(), direct.textures(), {0, 0, 300, 80}, nullptr);
    context.setTargetSurface(direct.surface());
    context.drawImage(a, at, 0, false, false, tint);
    engine::RenderContext sdl(whole.renderer(), whole.textures(), {0, 0, 300, 80}, nullptr);
    sdl.drawImage(b, at, 0, false, false, tint);
    EXPECT_TRUE(pixelsOf(direct) == pixelsOf(whole));
}

// Every source alpha over several target pixels, tinted in colour, in alpha
// and in both: a row blended here equals SDL's tinted copy of it, bit for bit.
TEST_F(BlendRowsTest, BlendsTintedAsSdlDoesForEveryAlpha) {
    const engine::PixelBlend::Tint tints[] = {
        {200, 90, 17, 255}, {255, 255, 255, 100}, {0, 255, 1, 254}, {33, 66, 99, 1}, {255, 0, 128, 0}};
    for (const engine::PixelBlend::Tint tint : tints) {
        paintRows(source, ours, targetAlpha);
        std::memcpy(sdl->pixels, ours->pixels, static_cast<std::size_t>(ours->pitch) * kH);
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(source, tint.r, tint.g, tint.b);
        SDL_SetSurfaceAlphaMod(source, tint.a);
        ASSERT_EQ(SDL_BlitSurface(source, nullptr, sdl, nullptr), 0);
        for (int y = 0; y < kH; ++y) {
            for (const auto& [begin, end] : {std::pair{0, 3}, std::pair{3, 200}, std::pair{200, kW}}) {
                engine::PixelBlend::tintedRow(
                    reinterpret_cast<const std::uint32_t*>(static_cast<Uint8*>(source->pixels) + y * source->pitch) +
                        begin,
                    reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(ours->pixels) + y * ours->pitch) + begin,
                    end - begin, tint);
            }
            EXPECT_EQ(std::memcmp(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                                  static_cast<Uint8*>(sdl->pixels) + y * sdl->pitch, kW * 4),
                      0)
                << "tint " << int(tint.r) << " " << int(tint.g) << " " << int(tint.b) << " " << int(tint.a)
                << ", target alpha " << int(targetAlpha[y]);
        }
    }
}

// A colour of every alpha filled over target pixels of every value in a
// channel: the same pixels as the software renderer's blended fill.
TEST(PixelBlendTest, FillsAsSdlDoesForEveryAlpha) {
    constexpr int kW = 256, kH = 4;
    engine::OffscreenTarget sdl(kW, kH);
    ASSERT_TRUE(sdl.valid());
    std::vector<std::uint32_t> start(static_cast<std::size_t>(kW) * kH);
    for (int i = 0; i < kW * kH; ++i) {
        const auto v = static_cast<std::uint32_t>(i % kW);
        start[static_cast<std::size_t>(i)] = ((i / kW) * 85u << 24) | (v << 16) | ((255 - v) << 8) | ((v * 7) & 0xFF);
    }
    for (int alpha = 0; alpha < 256; ++alpha) {
        const engine::PixelBlend::Tint colour{230, static_cast<Uint8>(alpha), 17, static_cast<Uint8>(alpha)};
        SDL_Surface* s = sdl.surface();
        for (int y = 0; y < kH; ++y) std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, &start[y * kW], kW * 4);
        SDL_SetRenderDrawBlendMode(sdl.renderer(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl.renderer(), colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRect(sdl.renderer(), nullptr);
        SDL_RenderFlush(sdl.renderer());
        std::vector<std::uint32_t> ours = start;
        engine::PixelBlend::fillRow(ours.data(), 3, colour);
        engine::PixelBlend::fillRow(ours.data() + 3, kW * kH - 3, colour);
        for (int y = 0; y < kH; ++y) {
            ASSERT_EQ(std::memcmp(static_cast<Uint8*>(s->pixels) + y * s->pitch, &ours[y * kW], kW * 4), 0)
                << "alpha " << alpha << ", row " << y;
        }
    }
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
    // Through SDL's fill, and blended straight into the known target (inside a clip rectangle).
    engine::OffscreenTarget sdl(40, 30), direct(40, 30);
    ASSERT_TRUE(sdl.valid() && direct.valid());
    const SDL_Rect clip{0, 0, 39, 30};
    for (engine::OffscreenTarget* t : {&sdl, &direct}) {
        SDL_Renderer* r = t->renderer();
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 200, 255);
        SDL_RenderClear(r);
        SDL_RenderSetClipRect(r, &clip);
        engine::RenderContext context(r, t->textures(), {0, 0, 40, 30}, nullptr);
        if (t == &direct) context.setTargetSurface(t->surface());
        ASSERT_TRUE(context.fillDisc(c.centre, c.radius, {1, 0, 0, 0.5f}));
    }
    EXPECT_TRUE(pixelsOf(sdl) == pixelsOf(direct));
    engine::OffscreenTarget& t = direct;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c.centre.x, dy = static_cast<float>(y) + 0.5f - c.centre.y;
            const bool inside = dx * dx + dy * dy <= c.radius * c.radius && x < clip.w;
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
