// The software picture drawn in horizontal bands on a few threads: the threads
// share out every band once per run, and a varied frame drawn in bands has the
// pixels of the same frame drawn on one thread, bit for bit.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawingBands.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/ScreenRect.h"
#include "platform/ui/ScreenText.h"

namespace {

namespace fs = std::filesystem;
using engine::DrawingBands;

// The same DrawingBands object serves 200 runs in a row, so the threads have to be reusable from
// one run to the next. A band left out or drawn twice moves its total off 200.
TEST(DrawingBandsTest, EveryBandIsDrawnOnceInEveryRun) {
    struct Case {
        int threads, bands;
    };
    // The pairs cover one thread alone, a single band, fewer bands than threads and far more bands
    // than threads. With 4 threads and 2 bands, 3 threads are still expected to start, although
    // two bands could occupy only one besides the caller.
    for (const Case c : {Case{1, 5}, Case{2, 1}, Case{2, 3}, Case{4, 8}, Case{4, 2}, Case{3, 40}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.bands) + " bands");
        DrawingBands bands(c.threads);
        EXPECT_EQ(bands.threads(), c.threads);
        // The counters are atomic because the callback may run on several threads at once. The
        // vector gets its full size here, with each counter at zero, since atomics cannot be moved
        // by a later growth.
        std::vector<std::atomic<int>> drawn(static_cast<std::size_t>(c.bands));
        for (int round = 0; round < 200; ++round) {
            // The callback holds the counters by reference and they are read right after the loop,
            // so run must not return while one of its bands is still being drawn.
            bands.run(c.bands, [&](int band) { drawn[static_cast<std::size_t>(band)].fetch_add(1); });
        }
        for (int band = 0; band < c.bands; ++band) EXPECT_EQ(drawn[static_cast<std::size_t>(band)].load(), 200) << band;
        // Only runs with bands to share start threads, and then all of them once.
        EXPECT_EQ(bands.startedThreads(), c.threads > 1 && c.bands > 1 ? c.threads - 1 : 0);
    }
}

TEST(DrawingBandsTest, TheEnvironmentCanAskForOneThread) {
    const char* before = std::getenv("SUNNYSIDE_DRAW_THREADS");
    // The text is copied before the first setenv, which may invalidate the pointer getenv
    // returned. Afterwards that pointer is only tested for null, to tell an unset variable from a
    // set one.
    const std::string kept = before ? before : "";
    struct Case {
        const char* value;
        int expected; // 0: the machine's own choice
    };
    // A number above the limit is cut down to it, so 99 gives kMaxThreads. Zero and words are not
    // accepted, and "3x" shows that a leading digit is not enough: it does not count as 3.
    for (const Case c : {Case{"1", 1}, Case{"2", 2}, Case{"99", DrawingBands::kMaxThreads}, Case{"0", 0},
                         Case{"two", 0}, Case{"3x", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.value);
        setenv("SUNNYSIDE_DRAW_THREADS", c.value, 1);
        const int got = DrawingBands::defaultThreads();
        if (c.expected > 0) {
            EXPECT_EQ(got, c.expected);
        } else {
            // The machine's own choice differs from one machine to another, so it is asked for
            // with the variable unset and compared with what the rejected value gave. The value
            // under test has to be read before this line.
            unsetenv("SUNNYSIDE_DRAW_THREADS");
            EXPECT_EQ(got, DrawingBands::defaultThreads());
        }
    }
    // Tests in the same process share the environment, so the variable goes back to what it was,
    // including not being set at all.
    if (before) {
        setenv("SUNNYSIDE_DRAW_THREADS", kept.c_str(), 1);
    } else {
        unsetenv("SUNNYSIDE_DRAW_THREADS");
    }
}

// A frame of everything the game draws, across the bands' edges: the backdrop
// in the bars, a full-screen background, pictures upright, turned, mirrored,
// tinted and stretched, some half outside the picture, shapes drawn by SDL
// between them, see-through round particles, texts and panels.
class BandedFrameTest : public testsupport::EngineTest {
protected:
    engine::RenderSystem& render = engine.system<engine::RenderSystem>();

    // Every position, turn and colour follows from a loop index and the particle seeds are fixed,
    // so the scene does not depend on chance.
    void SetUp() override {
        const fs::path sprites = fs::path(SUNNYSIDE_SOURCE_ASSETS) / "Sprites";
        auto* camera = scene().createObject("Camera")->addComponent<engine::Camera>();
        camera->orthographicSize = 5;
        camera->backdrop = {"Sprites/background", sprites / "background.svg"};
        camera->backdropTint = {0.6f, 0.6f, 0.7f, 1};
        // Returns the renderer so that the caller can go on to set its layer, tint, mirroring or
        // order.
        auto sprite = [&](const std::string& name, engine::Vec2 at, float scale, float turn) {
            auto* o = scene().createObject(name);
            o->setPosition({at.x, at.y, 0});
            o->setLocalScale({scale, scale, 1});
            o->setLocalRotation(turn);
            auto* r = o->addComponent<engine::SpriteRenderer>();
            r->sprite = {"Sprites/" + name, sprites / (name + ".svg")};
            return r;
        };
        sprite("background", {0, 0}, 0.5625f, 0)->sortingLayer = engine::SortingLayer::Background;
        const char* names[] = {"egg", "pan", "plank", "flipper", "magnet", "bucket"};
        // Six columns by six rows, with one picture name per column. For i = 13 that is column 1,
        // row 2: a pan at (-1.9, -1.2), scaled 0.9 and turned by 611 % 360 = 251 degrees.
        for (int i = 0; i < 36; ++i) {
            const engine::Vec2 at{-3.2f + static_cast<float>(i % 6) * 1.3f, -5.4f + static_cast<float>(i / 6) * 2.1f};
            auto* r =
                sprite(names[i % 6], at, 0.6f + static_cast<float>(i % 4) * 0.3f, static_cast<float>(i * 47 % 360));
            if (i % 5 == 0) r->color = {1, 0.7f, 0.5f, 0.8f};
            r->flipX = i % 7 == 0;
            r->orderInLayer = i % 3;
            // Picks i = 4, 13, 22 and 31. Each leaves 1 when divided by 3, so the boxes have order
            // 1, between the orders 0 and 2 that pictures also use.
            if (i % 9 == 4) {
                auto* box = scene().createObject("Box");
                box->setPosition({at.x + 0.4f, at.y, 0});
                box->setLocalRotation(static_cast<float>(i * 13));
                auto* shape = box->addComponent<engine::ShapeRenderer>();
                shape->size = {1.5f, 0.4f};
                shape->color = {0.1f, 0.5f, 0.3f, 0.7f};
                shape->orderInLayer = i % 3;
            }
        }
        for (int p = 0; p < 3; ++p) {
            auto* particles = scene().createObject("Particles");
            particles->setPosition({-1.5f + static_cast<float>(p) * 1.5f, -1.0f + static_cast<float>(p), 0});
            auto* system = particles->addComponent<engine::ParticleSystem>();
            system->loop = true;
            system->rate = 200;
            system->maxParticles = 60;
            system->lifetime = {5, 5};
            system->speed = {0.5f, 2.5f};
            system->size = {0.1f, 0.4f};
            system->seed = p + 3;
            system->startColors = {{1.0f, 0.8f, 0.2f, 0.6f}, {0.3f, 0.4f, 1.0f, 1.0f}};
            particles->addComponent<engine::ParticleRenderer>()->sortingLayer = engine::SortingLayer::Foreground;
        }
        auto* canvas = scene().createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        // Panels and texts share their positions and overlap from one step to the next. For i = 3
        // both sit at (20, 150), with an opaque text of size 58; even steps have a see-through
        // text.
        for (int i = 0; i < 6; ++i) {
            auto* panel = scene().createObject("Panel", canvas);
            auto* rect = panel->addComponent<engine::ScreenRect>();
            rect->size = {700, 150};
            rect->position = {static_cast<float>(i * 40 - 100), static_cast<float>(i * 300 - 750)};
            panel->addComponent<engine::ScreenImage>()->color = {0.2f, 0.4f, 0.9f, 0.5f};
            auto* label = scene().createObject("Text", canvas);
            auto* at = label->addComponent<engine::ScreenRect>();
            at->size = {900, 120};
            at->position = rect->position;
            auto* text = label->addComponent<engine::ScreenText>();
            text->text = "Hold a touch to drop the egg " + std::to_string(i);
            text->fontSize = 40 + i * 6;
            text->color = {1, 1, 0.9f, i % 2 ? 1.0f : 0.7f};
        }
        // The scene advances here and not in drawn(), so two pictures taken one after the other
        // show the same moment.
        runFrames(10); // particles out
    }

    // The frame drawn now off-screen with `threads` drawing threads, every pixel.
    std::vector<std::uint32_t> drawn(int width, int height, int threads, std::size_t spriteBudget) {
        std::string error;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(render.useOffscreen(width, height, error)) << error;
        // The texture cache belongs to the off-screen target, so its budget can be set only after
        // the target exists, and before the frame fills the cache.
        render.offscreen()->textures().setSpriteByteBudget(spriteBudget);
        render.setDrawingThreads(threads);
        render.drawFrame(true);
        const SDL_Surface* s = render.offscreen()->surface();
        std::vector<std::uint32_t> pixels;
        // Rows are copied one at a time because the pitch counts bytes and may include padding
        // after the last pixel. The result holds exactly w * h pixels, so index i is column i % w
        // of row i / w.
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
            pixels.insert(pixels.end(), row, row + s->w);
        }
        return pixels;
    }
};

TEST_F(BandedFrameTest, HasThePixelsOfTheFrameDrawnOnOneThread) {
    struct Case {
        const char* name;
        int width, height, threads;
        std::size_t spriteBudget;
    };
    // The picture fills 540 by 960, a ratio of 0.5625. At 600 by 960 the ratio is 0.625, which
    // leaves bars at the sides; at 450 by 900 it is 0.5, which leaves them above and below.
    const Case cases[] = {
        {"bars beside the picture", 600, 960, 4, engine::TextureCache::kDefaultSpriteBudget},
        {"bars above and below", 450, 900, 3, engine::TextureCache::kDefaultSpriteBudget},
        {"two threads, no bars", 540, 960, 2, engine::TextureCache::kDefaultSpriteBudget},
        // Each picture let go by the cache while its drawing may still wait for the bands.
        {"a cache too small for the frame", 540, 960, 4, 64 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> one = drawn(c.width, c.height, 1, c.spriteBudget);
        // Together with the check after the banded frame, this proves that the two pictures were
        // made in different ways; otherwise equal pixels would say nothing about bands. The count
        // must be 0 again even after a case with more threads.
        EXPECT_EQ(render.drawingBands()->startedThreads(), 0);
        const std::vector<std::uint32_t> banded = drawn(c.width, c.height, c.threads, c.spriteBudget);
        EXPECT_EQ(render.drawingBands()->startedThreads(), c.threads - 1);
        // Stops the test on a mismatch, since the loop below indexes both pictures by the size of
        // the first.
        ASSERT_EQ(one.size(), banded.size());
        std::size_t differ = 0, first = 0;
        for (std::size_t i = 0; i < one.size(); ++i) {
            if (one[i] == banded[i]) continue;
            // Counts every difference but keeps only the first index, which the message turns into
            // column and row: at width 600, index 1805 is 5,3.
            if (differ++ == 0) first = i;
        }
        EXPECT_EQ(differ, 0u) << "first at " << first % static_cast<std::size_t>(c.width) << ","
                              << first / static_cast<std::size_t>(c.width);
    }
}

// The game's own process ends without freeing the engine, so its drawing threads must
// be gone once the engine has shut down.
TEST_F(BandedFrameTest, TheEngineJoinsTheDrawingThreadsWhenItShutsDown) {
    drawn(540, 960, 3, engine::TextureCache::kDefaultSpriteBudget);
    // Makes sure there are threads to join, so that the null after the shutdown means they went
    // away. The calling thread draws too, hence 2 for 3.
    ASSERT_EQ(render.drawingBands()->startedThreads(), 2);
    engine.shutdown();
    EXPECT_EQ(render.drawingBands(), nullptr);
}

// An off-screen target and running frames are not enough to create the bands: they are expected to
// be absent altogether, not merely idle.
TEST_F(BandedFrameTest, AHeadlessRunThatDrawsNothingStartsNoThreads) {
    std::string error;
    ASSERT_TRUE(render.useOffscreen(540, 960, error)) << error;
    runFrames(5);
    EXPECT_EQ(render.drawingBands(), nullptr);
}

} // namespace
