// Particle systems on the screen canvas: drawn off-screen with the software
// renderer (pinned, so pixels are exact) in canvas units, in the canvas's child
// order, with the scale of their element and inside the letterboxed picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TemplateFixtures.h"
#include "platform/animation/ParticleScreenRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/ScreenRect.h"

namespace {

using engine::Color;
using engine::ParticleSystem;
using engine::PixelRect;
using engine::SceneObject;
using engine::Vec2;
using Pixel = engine::OffscreenTarget::Pixel;

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};

struct ScreenBurstCase {
    const char* name;
    int outputW, outputH;
    bool worldSpace;
    float groupScale; // the scale of the element the emitter sits in
    float shift;      // canvas units the emitter moves right after the burst
};

void PrintTo(const ScreenBurstCase& c, std::ostream* os) { *os << c.name; }

// A canvas of three children: a blue background filling it, the emitter (inside a
// group that fills the canvas and may be scaled about its centre), and a green
// cover over the part of the canvas right of the emitter, drawn last.
class ParticleScreenTest : public testsupport::EngineTest, public ::testing::WithParamInterface<ScreenBurstCase> {
protected:
    static constexpr float kSize = 40;    // particle diameter, canvas units
    static constexpr float kRadius = 150; // emission disc
    static constexpr Vec2 kAnchor{0.4f, 0.6f};

    engine::RenderSystem& render = engine.system<engine::RenderSystem>();
    PixelRect picture;
    float unit = 1;         // pixels a canvas unit
    float canvasHeight = 0; // canvas units
    engine::ScreenRect* emitterRect = nullptr;
    ParticleSystem* particles = nullptr;
    engine::ScreenBox cover; // canvas units

    void build(const ScreenBurstCase& c) {
        std::string error;
        ASSERT_TRUE(render.useOffscreen(c.outputW, c.outputH, error)) << error;
        ASSERT_EQ(render.rendererName(), "software");
        picture = engine::Letterbox::fit(c.outputW, c.outputH);
        unit = picture.w / 1080.0f;
        canvasHeight = picture.h / unit;
        scene().createObject("Camera")->addComponent<engine::Camera>()->backgroundColor = Color::white();

        SceneObject* canvas = scene().createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        SceneObject* background = scene().createObject("Background", canvas);
        background->addComponent<engine::ScreenRect>()->stretchToParent();
        background->addComponent<engine::ScreenImage>()->color = Color(0, 0, 1);

        SceneObject* group = scene().createObject("Group", canvas);
        group->addComponent<engine::ScreenRect>()->stretchToParent();
        group->setLocalScale({c.groupScale, c.groupScale, 1});
        SceneObject* emitter = scene().createObject("Burst", group);
        emitterRect = emitter->addComponent<engine::ScreenRect>();
        emitterRect->anchorMin = emitterRect->anchorMax = kAnchor;
        emitterRect->size = {10, 10};
        particles = emitter->addComponent<ParticleSystem>();
        particles->seed = 3;
        particles->burst = 12;
        particles->duration = 0.1f;
        particles->radius = kRadius;
        particles->speed = {0, 0};
        particles->size = {kSize, kSize};
        particles->lifetime = {0.5f, 0.5f};
        particles->worldSpace = c.worldSpace;
        particles->startColors = {Color(1, 0, 0)};
        emitter->addComponent<engine::ParticleScreenRenderer>();

        const Vec2 at = emitterAt(c, 0);
        cover = {at.x, at.y - 400, 600, 800};
        SceneObject* coverObject = scene().createObject("Cover", canvas);
        auto* rect = coverObject->addComponent<engine::ScreenRect>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->position = {cover.x, cover.y};
        rect->size = {cover.w, cover.h};
        coverObject->addComponent<engine::ScreenImage>()->color = Color(0, 1, 0);
    }

    // Where the emitter's pivot lies on the canvas once moved right by `shift`.
    Vec2 emitterAt(const ScreenBurstCase& c, float shift) const {
        const Vec2 centre{540, canvasHeight * 0.5f};
        const Vec2 local{kAnchor.x * 1080 + shift, kAnchor.y * canvasHeight};
        return centre + (local - centre) * c.groupScale;
    }
    Vec2 toPixel(Vec2 canvasPoint) const {
        return {picture.x + canvasPoint.x * unit, picture.y + picture.h - canvasPoint.y * unit};
    }
    Pixel at(Vec2 px) const { return render.offscreen()->pixel(static_cast<int>(px.x), static_cast<int>(px.y)); }
    bool inPicture(Vec2 px) const {
        return px.x >= picture.x && px.x < picture.x + picture.w && px.y >= picture.y && px.y < picture.y + picture.h;
    }
    // Whether an output pixel lies inside the cover, or near its edge (`margin` pixels).
    bool inCover(Vec2 px, float margin) const {
        const Vec2 lo = toPixel({cover.x, cover.y + cover.h}), hi = toPixel({cover.x + cover.w, cover.y});
        return px.x >= lo.x - margin && px.x <= hi.x + margin && px.y >= lo.y - margin && px.y <= hi.y + margin;
    }
    // Every output pixel on a grid away from `centres` (by more than `reach` pixels)
    // shows the bars, the background or the cover.
    void expectOnlyTheCanvasElsewhere(const std::vector<Vec2>& centres, float reach, const char* label) const {
        int wrong = 0;
        for (int y = 1; y < render.outputHeight(); y += 9) {
            for (int x = 1; x < render.outputWidth(); x += 9) {
                const Vec2 px{static_cast<float>(x), static_cast<float>(y)};
                if (std::any_of(centres.begin(), centres.end(), [&](Vec2 c) { return Vec2::distance(c, px) < reach; }))
                    continue;
                if (inCover(px, 2) && !inCover(px, -2)) continue; // the cover's edge
                const Pixel expected = !inPicture(px) ? kBlack : inCover(px, 0) ? kGreen : kBlue;
                if (at(px) != expected && ++wrong <= 3)
                    ADD_FAILURE() << label << ": stray colour at " << x << ", " << y;
            }
        }
        EXPECT_EQ(wrong, 0) << label;
    }
};

TEST_P(ParticleScreenTest, ABurstDrawsOnTheCanvasWhereItsParticlesAreAndNowhereElse) {
    const ScreenBurstCase c = GetParam();
    build(c);
    runFrames(1);
    ASSERT_EQ(particles->particleCount(), 12u);
    const Vec2 emittedAt = emitterAt(c, 0);
    emitterRect->position.x += c.shift;
    const Vec2 emitterNow = emitterAt(c, c.shift);
    render.drawFrame(true);

    const float r = kSize * 0.5f * c.groupScale * unit; // a particle's radius in pixels
    std::vector<Vec2> centres;
    int underCover = 0, shown = 0;
    float farthest = 0;
    for (const ParticleSystem::Particle& p : particles->particles()) {
        // World-space particles stay on the canvas where they were emitted; local ones
        // are in the element's units and move and scale with it.
        const Vec2 onCanvas = c.worldSpace ? p.position : emitterNow + p.position * c.groupScale;
        if (c.worldSpace) farthest = std::max(farthest, Vec2::distance(p.position, emittedAt));
        const Vec2 px = toPixel(onCanvas);
        centres.push_back(px);
        if (inCover(px, 2)) {
            if (inCover(px, -2)) {
                EXPECT_EQ(at(px), kGreen) << c.name << ": the cover is drawn after the particles";
                ++underCover;
            }
            continue;
        }
        ++shown;
        EXPECT_EQ(at(px), kRed) << c.name << ": particle at " << px.x << ", " << px.y;
        // Its whole size: a point most of the way to its left edge is still red.
        EXPECT_EQ(at(px + Vec2{-0.8f * r, 0}), kRed) << c.name;
    }
    ASSERT_GT(underCover, 0) << c.name << ": the seed should put particles on both sides";
    ASSERT_GT(shown, 0) << c.name;
    if (c.worldSpace) {
        EXPECT_LE(farthest, kRadius * c.groupScale + 0.01f) << c.name << ": emitted from the emitter's pivot";
        EXPECT_GT(farthest, kRadius * 0.5f * c.groupScale) << c.name << ": the disc scales with the element";
    }
    expectOnlyTheCanvasElsewhere(centres, r + 2, c.name);

    // The canvas path keeps game time like the world's: gone after the lifetime.
    runFrames(15);
    EXPECT_EQ(particles->particleCount(), 0u) << c.name;
    render.drawFrame(true);
    expectOnlyTheCanvasElsewhere({}, 0, c.name);
}

INSTANTIATE_TEST_SUITE_P(Bursts, ParticleScreenTest,
                         ::testing::Values(ScreenBurstCase{"CanvasSpace", 540, 960, true, 1, 0},
                                           ScreenBurstCase{"OwnUnits", 540, 960, false, 1, 0},
                                           ScreenBurstCase{"LetterboxedSquareWindow", 1000, 1000, true, 1, 0},
                                           ScreenBurstCase{"LetterboxedOwnUnits", 1000, 1000, false, 1, 0},
                                           ScreenBurstCase{"FullSizeCanvas", 1080, 1920, true, 1, 0},
                                           ScreenBurstCase{"ScaledElement", 540, 960, true, 1.5f, 0},
                                           ScreenBurstCase{"ScaledElementOwnUnits", 540, 960, false, 1.5f, 0},
                                           ScreenBurstCase{"CanvasSpaceStaysWhenTheEmitterMoves", 540, 960, true, 1,
                                                           -60},
                                           ScreenBurstCase{"OwnUnitsFollowTheEmitter", 540, 960, false, 1, -60}),
                         [](const auto& info) { return std::string(info.param.name); });

// A template with a burst drawn over a button: the burst is no press target.
TEST(ParticleScreenTemplate, ABurstOverAButtonLetsTheClickThrough) {
    engine::Engine engine;
    engine::Input& input = engine.system<engine::Input>();
    input.setScreenSize(540, 960);
    engine::ResourceStore store(engine, testsupport::templateFixtures());
    engine::TemplateLoader loader(store.templateScene(), &store);
    SceneObject& original = loader.build(engine::TemplateLoader::parse(R"({
        "components": [{"type": "Canvas"}],
        "children": [
            {"name": "Play", "components": [{"type": "ScreenRect", "size": [300, 200]},
                                            {"type": "ScreenImage"}, {"type": "Button"}]},
            {"name": "Sparkle", "components": [
                {"type": "ScreenRect", "size": [600, 600]},
                {"type": "ParticleSystem", "burst": 20, "radius": 200, "size": [40, 40], "lifetime": [2, 2]},
                {"type": "ParticleScreenRenderer", "color": "#FFD040"}]}
        ]})"),
                                         "Menu");
    SceneObject* copy = engine::Template::copy(original);
    engine.runFrame(testsupport::kFrame30);
    auto* renderer = copy->find("Sparkle")->getComponent<engine::ParticleScreenRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->color, Color::fromHex("#FFD040").value());
    ASSERT_EQ(copy->find("Sparkle")->getComponent<ParticleSystem>()->particleCount(), 20u);
    input.pushPointerDown(270, 480); // the middle of the canvas, under the burst
    input.pushPointerUp(270, 480);
    engine.runFrame(testsupport::kFrame30);
    EXPECT_EQ(copy->find("Play")->getComponent<engine::Button>()->clickCount(), 1);
}

} // namespace
