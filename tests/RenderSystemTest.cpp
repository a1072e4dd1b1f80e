// Drawing a scene off-screen with the software renderer (pinned, so pixels are
// exact): world shapes under the camera, sorting, the canvas over the world, the
// letterbox, screenshots at a given time, and SVG sprites.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ProcessRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/PngFile.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SpriteSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/ScreenRect.h"

namespace {

using engine::Color;
using engine::OffscreenTarget;
using engine::PixelRect;
using engine::RenderSystem;
using engine::Vec2;
using Pixel = OffscreenTarget::Pixel;

// Builds small scenes from boxes, sprites and panels, draws them into an off-screen target and
// reads single pixels back. A test calls open() first, adds a camera and objects, then calls
// draw() before it looks at pixels with at().
class RenderSystemTest : public testsupport::EngineTest {
protected:
    // The base class's engine member is built before this reference is bound. It shares its name
    // with the namespace, but in engine::Camera the lookup before the :: ignores variables, so
    // both can be used side by side.
    RenderSystem& render = engine.system<RenderSystem>();

    // ASSERT macros need a function that returns void, and a failure leaves just this helper, not
    // the calling test.
    void open(int w, int h) {
        std::string error;
        ASSERT_TRUE(render.useOffscreen(w, h, error)) << error;
        ASSERT_EQ(render.rendererName(), "software");
    }
    // halfHeight is half the visible height in world units, so it sets the scale: a picture 960
    // pixels high with a half-height of 5 shows 10 units at 96 pixels each.
    engine::Camera* camera(float halfHeight = 5, Color background = Color::black()) {
        auto* c = scene().createObject("Camera")->addComponent<engine::Camera>();
        c->orthographicSize = halfHeight;
        c->backgroundColor = background;
        return c;
    }
    // The box is centred on `at`, with its size in world units. The returned shape belongs to the
    // scene.
    engine::ShapeRenderer* box(Vec2 at, Vec2 size, Color color, int layer = 0, int order = 0) {
        auto* o = scene().createObject("Box");
        o->setPosition({at.x, at.y, 0});
        auto* s = o->addComponent<engine::ShapeRenderer>();
        s->size = size;
        s->color = color;
        s->sortingLayer = layer;
        s->orderInLayer = order;
        return s;
    }
    engine::SceneObject* canvasObject() {
        auto* o = scene().createObject("Canvas");
        o->addComponent<engine::Canvas>();
        return o;
    }
    engine::ScreenImage* panel(engine::SceneObject* parent, Vec2 anchor, Vec2 pivot, Vec2 size, Color color) {
        auto* o = scene().createObject("Panel", parent);
        auto* r = o->addComponent<engine::ScreenRect>();
        // Equal anchors pin the panel to a single point of its parent, so it keeps its own size
        // instead of stretching. The pivot is the panel's point that lands there. Both count
        // upwards from the bottom left, while pixels count down from the top, so {0, 1} for both
        // means the top left corner.
        r->anchorMin = r->anchorMax = anchor;
        r->pivot = pivot;
        r->size = size;
        auto* image = o->addComponent<engine::ScreenImage>();
        image->color = color;
        return image;
    }
    Pixel at(int x, int y) const { return render.offscreen()->pixel(x, y); }
    // Running a frame updates the scene but leaves a headless target unpainted, so the picture is
    // drawn explicitly afterwards.
    void draw() {
        runFrames(1);
        render.drawFrame(true);
    }
};

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

// 540 × 960 with a half-height of 5 units: 96 pixels a unit, the origin at (270, 480).
TEST_F(RenderSystemTest, WorldShapesLandWhereTheCameraShowsThem) {
    open(540, 960);
    camera(5, Color::white());
    box({0, 0}, {1, 1}, {1, 0, 0});       // pixels 222..318 × 432..528
    // World y goes up and pixel y goes down: 270 + 2 × 96 = 462 and 480 - 3 × 96 = 192.
    box({2, 3}, {0.5f, 0.5f}, {0, 0, 1}); // centre (462, 192)
    draw();
    EXPECT_EQ(at(270, 480), kRed);
    // The probes sit two pixels inside the red edges and three pixels outside them, which catches
    // a small error in scale or position without depending on how the edge pixels themselves are
    // rounded.
    EXPECT_EQ(at(224, 434), kRed);
    EXPECT_EQ(at(316, 526), kRed);
    EXPECT_EQ(at(219, 480), kWhite);
    EXPECT_EQ(at(321, 480), kWhite);
    EXPECT_EQ(at(462, 192), kBlue);
    // The blue box reaches 24 pixels from its centre, down to y 216, so 230 is clear of it.
    EXPECT_EQ(at(462, 230), kWhite);
    EXPECT_EQ(at(5, 5), kWhite);
}

TEST_F(RenderSystemTest, TheCameraFollowsItsObject) {
    open(540, 960);
    camera(5, Color::white())->object().setPosition({1, 0, -10});
    box({1, 0}, {0.5f, 0.5f}, {1, 0, 0});
    draw();
    EXPECT_EQ(at(270, 480), kRed);
    // One unit left of the centre is the world's origin, where nothing stands. A camera that
    // ignored its object would draw the box around x 366 and leave the centre white.
    EXPECT_EQ(at(270 - 96, 480), kWhite);
}

struct OrderCase {
    const char* name;
    int firstLayer, firstOrder, secondLayer, secondOrder;
    bool secondOnTop;
};

class RenderOrderTest : public RenderSystemTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RenderOrderTest, OverlappingShapesDrawByLayerThenOrderThenCreation) {
    const OrderCase c = GetParam();
    open(540, 960);
    camera();
    // Both boxes cover the same square, so the colour at its centre tells which one was drawn
    // last.
    box({0, 0}, {1, 1}, {1, 0, 0}, c.firstLayer, c.firstOrder);
    box({0, 0}, {1, 1}, {0, 1, 0}, c.secondLayer, c.secondOrder);
    draw();
    EXPECT_EQ(at(270, 480), c.secondOnTop ? kGreen : kRed);
}

// The layer decides first: layer 1 with order 0 beats layer 0 with order 5, and layer -1 loses in
// spite of order 9. Within a layer the higher order wins, even over later creation, and a full tie
// goes to the shape made later.
INSTANTIATE_TEST_SUITE_P(Sorting, RenderOrderTest,
                         ::testing::Values(OrderCase{"SameEverythingLaterOnTop", 0, 0, 0, 0, true},
                                           OrderCase{"HigherLayerWinsOverLaterCreation", 1, 0, 0, 5, false},
                                           OrderCase{"HigherOrderInLayerWins", 0, 3, 0, 1, false},
                                           OrderCase{"BackgroundLayerBehind", 0, 0, -1, 9, false},
                                           OrderCase{"UiLayerInFront", 1, 0, 2, -4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderSystemTest, TheCanvasDrawsOverTheWorldInChildOrder) {
    open(540, 960);
    camera();
    box({0, 0}, {20, 20}, {1, 0, 0}, 2, 100); // the whole world, on the topmost layer
    auto* canvas = canvasObject();
    // 1080 canvas units over 540 pixels: half a pixel a unit.
    panel(canvas, {0, 1}, {0, 1}, {200, 200}, {0, 0, 1});      // top left, pixels 0..100
    panel(canvas, {0, 1}, {0, 1}, {100, 100}, {0, 1, 0});      // later child, on top of it
    panel(canvas, {1, 0}, {1, 0}, {400, 100}, Color::white()); // bottom right, 200 × 50 pixels
    draw();
    // Both panels cover (25, 25), where the later child wins. The green one ends at pixel 50, so
    // (75, 75) shows the blue one beneath it.
    EXPECT_EQ(at(25, 25), kGreen);
    EXPECT_EQ(at(75, 75), kBlue);
    EXPECT_EQ(at(120, 120), kRed);
    EXPECT_EQ(at(539, 959), kWhite);
    // The white panel starts at x 540 - 200 = 340 and y 960 - 50 = 910. This probe is five pixels
    // inside that corner and the next is five pixels outside.
    EXPECT_EQ(at(345, 915), kWhite);
    EXPECT_EQ(at(335, 905), kRed);
}

TEST_F(RenderSystemTest, AlphaBlendsAndHiddenElementsDrawNothing) {
    open(540, 960);
    camera(5, Color::white());
    box({0, 0}, {1, 1}, {0, 0, 0, 0.5f});
    auto* canvas = canvasObject();
    // This panel lies right over the probed pixel, so if an inactive object were drawn the result
    // would be pure green instead of grey.
    panel(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 1, 0})->object().setActive(false);
    draw();
    const Pixel p = at(270, 480);
    // Black at half alpha over white gives 255 × 0.5 = 127.5; the tolerance allows for rounding in
    // the blend.
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_NEAR(p.b, 128, 2);
}

struct LetterboxCase {
    const char* name;
    int w, h;
    PixelRect picture;
};

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, ThePortraitPictureIsCentredAtTheLargestSizeThatFits) {
    const LetterboxCase c = GetParam();
    EXPECT_EQ(engine::Letterbox::fit(c.w, c.h), c.picture);
}

// The picture keeps a 9:16 shape. For 1920 × 1080 the width is 1080 × 9 / 16 = 607.5, rounded to
// 608, and the left bar is (1920 - 608) / 2 = 656. For the square, 562.5 becomes 563 and the bar
// of 218.5 becomes 218. At 541 × 960 the exact width would be 540, and the spare pixel is given to
// the picture instead of a bar.
INSTANTIATE_TEST_SUITE_P(Shapes, LetterboxTest,
                         ::testing::Values(LetterboxCase{"Exact", 540, 960, {0, 0, 540, 960}},
                                           LetterboxCase{"HiDpiExact", 1080, 1920, {0, 0, 1080, 1920}},
                                           LetterboxCase{"OnePixelOffIsNoBar", 541, 960, {0, 0, 541, 960}},
                                           LetterboxCase{"Landscape", 1920, 1080, {656, 0, 608, 1080}},
                                           LetterboxCase{"Square", 1000, 1000, {218, 0, 563, 1000}},
                                           LetterboxCase{"Tall", 540, 1200, {0, 120, 540, 960}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderSystemTest, AnotherShapeOfOutputGetsBlackBarsAndTheSameWorld) {
    open(1000, 1000); // picture 563 × 1000 at x 218
    camera(5, Color::white());
    box({0, 0}, {1, 1}, {1, 0, 0});
    auto* canvas = canvasObject();
    panel(canvas, {0, 1}, {0, 1}, {100, 100}, {0, 0, 1});
    draw();
    EXPECT_EQ(at(100, 500), kBlack);
    EXPECT_EQ(at(900, 500), kBlack);
    EXPECT_EQ(at(500, 500), kRed); // the world's origin at the picture's centre
    // Four pixels inside the picture's left edge at 218; the next probe is four pixels outside it,
    // so the canvas must not spill into the bar.
    EXPECT_EQ(at(222, 4), kBlue);  // the canvas starts at the picture's corner
    EXPECT_EQ(at(214, 4), kBlack);
    // Input reports the picture's size, not the output's 1000 × 1000, so code that asks for the
    // screen size does not count the bars.
    EXPECT_EQ(engine.system<engine::Input>().screenWidth(), 563);
    EXPECT_EQ(engine.system<engine::Input>().screenHeight(), 1000);
}

// A shape whose colour is the frame number, to tell frames apart in a picture.
class FrameColour : public engine::Component {
public:
    // Borrowed, and has to be set before the first update, which uses it without a check.
    engine::ShapeRenderer* shape = nullptr;
    void update() override {
        const auto f = static_cast<float>(engine().time().frameCount());
        // Dividing by 255 makes the red byte equal the frame number: frame 15 draws as red 15.
        // This works up to frame 255.
        shape->color = {f / 255.0f, 0, 0, 1};
    }
};

TEST_F(RenderSystemTest, AScreenshotHoldsTheFrameDrawnAtItsTime) {
    testsupport::TempFolder tmp;
    open(54, 96);
    camera(5, Color::white());
    // Far larger than the view, so the frame's colour fills the whole picture.
    auto* shape = box({0, 0}, {20, 20}, {0, 0, 0});
    shape->object().addComponent<FrameColour>()->shape = shape;
    const std::string file = tmp.file("shot.png");
    render.requestScreenshot(file, 0.5);
    // Fifteen frames make 0.5 s, so each lasts 1/30 s and the fourteenth ends at about 0.467 s,
    // too early for the shot.
    runFrames(14);
    EXPECT_EQ(render.screenshotState(), RenderSystem::ShotState::Pending);
    EXPECT_FALSE(std::filesystem::exists(file));
    runFrames(1); // frame 15 ends at 0.5 s
    ASSERT_EQ(render.screenshotState(), RenderSystem::ShotState::Written);
    // Later frames must leave the finished file alone; had it been written again here, its red
    // would be above 15.
    runFrames(3);
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 54);
    EXPECT_EQ(png->h, 96);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_LockSurface(png);
    // The file may load as three bytes a pixel: read just the pixel's own bytes.
    Uint32 value = 0;
    // Row 48, column 27 of the 54 × 96 picture. Rows are stepped by pitch, a length in bytes that
    // may include padding beyond the pixels.
    std::memcpy(&value, static_cast<const Uint8*>(png->pixels) + 48 * png->pitch + 27 * png->format->BytesPerPixel,
                png->format->BytesPerPixel);
    SDL_GetRGBA(value, png->format, &r, &g, &b, &a);
    SDL_UnlockSurface(png);
    SDL_FreeSurface(png);
    EXPECT_EQ(r, 15);
}

// Drawing see-through pieces leaves the target's own alpha a little under full;
// the picture written of it must still be opaque, with the blended colours.
TEST(PngFileTest, APictureOfTheScreenIsWrittenOpaqueWithItsColours) {
    testsupport::TempFolder tmp;
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(screen, nullptr);
    // An alpha of 251 is just under full, like the target after blending.
    SDL_FillRect(screen, nullptr, SDL_MapRGBA(screen->format, 40, 160, 220, 251));
    const std::string file = tmp.file("shot.png");
    std::string error;
    ASSERT_TRUE(engine::PngFile::write(screen, file, error)) << error;
    SDL_FreeSurface(screen);
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr);
    // No alpha mask means that the file has no alpha channel at all. SDL_GetRGBA then reports 255,
    // which the alpha check below relies on.
    EXPECT_EQ(png->format->Amask, 0u);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_LockSurface(png);
    Uint32 value = 0;
    // One pitch down and three pixels along is the last pixel of the 4 × 2 picture.
    std::memcpy(&value, static_cast<const Uint8*>(png->pixels) + png->pitch + 3 * png->format->BytesPerPixel,
                png->format->BytesPerPixel);
    SDL_GetRGBA(value, png->format, &r, &g, &b, &a);
    SDL_UnlockSurface(png);
    SDL_FreeSurface(png);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(r, 40);
    EXPECT_EQ(g, 160);
    EXPECT_EQ(b, 220);
}

TEST_F(RenderSystemTest, AScreenshotThatCannotBeWrittenIsReported) {
    open(54, 96);
    render.requestScreenshot("/nonexistent-folder/shot.png", 0);
    // A time of 0 is already due in the first frame, so a single frame is enough to reach the
    // failed write.
    runFrames(1);
    EXPECT_EQ(render.screenshotState(), RenderSystem::ShotState::Failed);
    EXPECT_NE(render.screenshotError().find("/nonexistent-folder/shot.png"), std::string::npos);
}

TEST_F(RenderSystemTest, HeadlessTargetsDrawOnlyTheScreenshotFrame) {
    open(54, 96);
    camera(5, Color::white());
    box({0, 0}, {20, 20}, {1, 0, 0});
    runFrames(2);
    // Alpha is zero as well, which tells an untouched target from one cleared to opaque black. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(at(27, 48), (Pixel{0, 0, 0, 0})); // never drawn
    render.setDrawEveryFrame(true);
    runFrames(1);
    EXPECT_EQ(at(27, 48), kRed);
}

// Adds SVG files written on the spot. They live in a folder that goes with the fixture, so each
// test makes its own.
class SpriteDrawingTest : public RenderSystemTest {
protected:
    testsupport::TempFolder tmp;
    std::filesystem::path svg(const std::string& name, const std::string& text) {
        const std::string file = tmp.file(name);
        testsupport::writeFile(file, text);
        // Drops the sources loaded so far, so that later lookups start from the files now on disk.
        // Call svg() before holding on to anything that should stay cached.
        engine::SpriteSource::clearAll();
        return file;
    }
};

TEST_F(SpriteDrawingTest, SvgSpritesAreRasterisedAtTheSizeTheyAreDrawnAndTinted) {
    const auto file = svg("half.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
        <rect width="50" height="100" fill="#FF0000"/><rect x="50" width="50" height="100" fill="#FFFFFF"/></svg>)svg");
    open(540, 960);
    camera(5, Color::black());
    auto* o = scene().createObject("Sprite");
    o->setLocalScale({2, 2, 1}); // 2 × 2 units: 192 pixels, from 174 to 366
    auto* s = o->addComponent<engine::SpriteRenderer>();
    s->sprite = {"half", file};
    s->color = {0, 1, 0, 1}; // the white half turns green, the red half black
    draw();
    EXPECT_EQ(at(300, 480), kGreen);
    EXPECT_EQ(at(364, 400), kGreen);
    // Red times the green tint is black, the same as the background, so this probe says little
    // until the flip below turns it green.
    EXPECT_EQ(at(200, 480), kBlack);
    EXPECT_EQ(at(368, 480), kBlack);
    EXPECT_EQ(render.textures()->spriteEntries(), 1u);
    // Kept as a baseline: the flip must not add a raster, while the new size must add exactly one.
    const auto rasters = render.textures()->rasterCount();
    s->flipX = true; // the same raster, mirrored
    draw();
    EXPECT_EQ(at(200, 480), kGreen);
    EXPECT_EQ(at(300, 480), kBlack);
    EXPECT_EQ(render.textures()->rasterCount(), rasters);
    o->setLocalScale({4, 4, 1}); // a new size is rasterised afresh, not stretched
    draw();
    EXPECT_EQ(render.textures()->rasterCount(), rasters + 1);
}

struct TurnCase {
    const char* name;
    float rotation; // degrees, anticlockwise as objects turn
    bool flipX;
    // As fractions of the sprite: {0.5, 0.5} is its centre and {0, 0.5} the middle of its left
    // edge.
    Vec2 pivot;
    Vec2 redAt, whiteAt; // pixels
};

class TurnedSpriteTest : public SpriteDrawingTest, public ::testing::WithParamInterface<TurnCase> {};

// A 2 × 1 unit sprite (192 × 96 pixels), red on its left half, white on its right,
// on an object at the origin (pixel 270, 480).
TEST_P(TurnedSpriteTest, TurnedSpritesTurnAboutTheirPivot) {
    const TurnCase c = GetParam();
    const auto file =
        svg("bar.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
        <rect width="100" height="100" fill="#FF0000"/><rect x="100" width="100" height="100" fill="#FFFFFF"/></svg>)svg");
    open(540, 960);
    camera(5, Color::black());
    auto* o = scene().createObject("Bar");
    o->setLocalRotation(c.rotation);
    auto* s = o->addComponent<engine::SpriteRenderer>();
    s->sprite = {"bar", file};
    s->flipX = c.flipX;
    s->pivot = c.pivot;
    draw();
    EXPECT_EQ(at(static_cast<int>(c.redAt.x), static_cast<int>(c.redAt.y)), kRed);
    EXPECT_EQ(at(static_cast<int>(c.whiteAt.x), static_cast<int>(c.whiteAt.y)), kWhite);
}

// In the upright case the red probe is 70 pixels left of the origin. A quarter turn anticlockwise
// carries it 70 pixels below, to y 480 + 70 = 550. Mirroring comes before the turn, so red starts
// on the right and ends up above, at 410. About the left edge the whole bar swings upwards from y
// 480: red covers 480 to 384 and white 384 to 288.
INSTANTIATE_TEST_SUITE_P(
    Turns, TurnedSpriteTest,
    ::testing::Values(TurnCase{"Upright", 0, false, {0.5f, 0.5f}, {200, 480}, {340, 480}},
                      TurnCase{"QuarterTurnLeftPutsTheLeftHalfBelow", 90, false, {0.5f, 0.5f}, {270, 550}, {270, 410}},
                      TurnCase{"QuarterTurnRight", -90, false, {0.5f, 0.5f}, {270, 410}, {270, 550}},
                      TurnCase{"MirroredAndTurned", 90, true, {0.5f, 0.5f}, {270, 410}, {270, 550}},
                      TurnCase{"AboutTheLeftEdge", 90, false, {0, 0.5f}, {270, 430}, {270, 340}},
                      TurnCase{"HalfTurn", 180, false, {0.5f, 0.5f}, {340, 480}, {200, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteDrawingTest, TheCamerasBackdropFillsTheBarsAndStaysOutOfThePicture) {
    const auto file = svg("sky.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="160">
        <rect width="90" height="160" fill="#0000FF"/></svg>)svg");
    open(1000, 1000); // picture 563 × 1000 at x 218
    engine::Camera* c = camera(5, Color::white());
    // The backdrop is itself 9:16, so merely fitting it inside the square output would leave the
    // side bars bare; it has to reach beyond the picture to fill them.
    c->backdrop = {"sky", file};
    c->backdropTint = {1, 1, 1, 1};
    draw();
    EXPECT_EQ(at(100, 500), kBlue) << "the bar shows the backdrop";
    EXPECT_EQ(at(900, 20), kBlue);
    EXPECT_EQ(at(500, 500), kWhite) << "the picture keeps its own background";
    c->backdrop = {};
    draw();
    EXPECT_EQ(at(100, 500), kBlack) << "no backdrop: black bars as before";
}

TEST_F(SpriteDrawingTest, GradientsInTheShapesOwnUnitsSpanTheShape) {
    // Fractions in a gradient of the default units: the picture fades over its whole height.
    const auto file = svg("fade.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="100">
        <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000000"/>
        <stop offset="1" stop-color="#FFFFFF"/></linearGradient></defs><rect width="10" height="100" fill="url(#g)"/></svg>)svg");
    auto source = engine::SpriteSource::get(file);
    ASSERT_TRUE(source);
    // The caller owns the surface and frees it at the end.
    SDL_Surface* s = source->rasterize(10, 100);
    ASSERT_NE(s, nullptr);
    // Reads the first byte of the pixel in column 5, at four bytes a pixel. In a grey pixel the
    // colour channels are equal, so it does not matter which of them comes first.
    auto grey = [&](int y) { return static_cast<const Uint8*>(s->pixels)[y * s->pitch + 5 * 4]; };
    // An even fade gives about 13 at row 5, 128 at row 50 and 242 at row 95. If the end value 1
    // were taken as one pixel, nearly the whole picture would be white instead.
    EXPECT_LT(grey(5), 40);
    EXPECT_NEAR(grey(50), 128, 20);
    EXPECT_GT(grey(95), 215);
    SDL_FreeSurface(s);
}

// The size read from the <svg> tag is the size the rasteriser would give, for
// every picture the game ships; sizes written any other way are left to it.
TEST(SvgSize, TheTagGivesTheRasterisersSizeForEveryShippedPicture) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SUNNYSIDE_SOURCE_ASSETS)) {
        if (entry.path().extension() != ".svg") continue;
        ++files;
        const std::string text = testsupport::readFile(entry.path().string());
        int w = 0, h = 0;
        ASSERT_TRUE(engine::SpriteSource::svgSizeFromTag(text, w, h)) << entry.path();
        // The stream reads straight from text without copying it, so text has to outlive the
        // decoding. Loading does not close the stream, hence the separate close.
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        SDL_Surface* decoded = IMG_LoadSVG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_NE(decoded, nullptr) << entry.path();
        EXPECT_EQ(w, decoded->w) << entry.path();
        EXPECT_EQ(h, decoded->h) << entry.path();
        SDL_FreeSurface(decoded);
    }
    // Guards against an empty folder, where the loop would check nothing and the test would still
    // pass.
    EXPECT_GT(files, 0);
}

TEST(SvgSize, OnlyPlainPixelSizesOnTheSvgTagAreRead) {
    // Spaces, either kind of quote, a "px" suffix and a fraction of zero are accepted, so ' 16 px
    // ' reads as 16 and "20.0" as 20. Other units, percentages, real fractions, zero, unquoted
    // values, a seven-digit width and a missing closing tag are refused. Names have to match
    // whole, so stroke-width and heightx do not count, and neither does a size on a rect inside.
    const struct {
        const char* svg;
        bool read;
        int w, h;
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="64" viewBox="0 0 32 16"></svg>)", true, 128,
         64},
        {R"(<?xml version="1.0"?><svg width='30px' height = "20.0"><rect width="5" height="5"/></svg>)", true, 30, 20},
        {R"(<svg stroke-width="3" width="10" height="12"></svg>)", true, 10, 12},
        {R"(<svg viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)", false, 0, 0},
        {R"(<svg width="10mm" height="10mm"></svg>)", false, 0, 0},
        {R"(<svg width="100%" height="50"></svg>)", false, 0, 0},
        {R"(<svg width="10.5" height="10"></svg>)", false, 0, 0},
        {R"(<svg width="0" height="10"></svg>)", false, 0, 0},
        {R"(<svgx width="10" height="10"></svgx>)", false, 0, 0},
        {R"(<svg width="10" height="10">)", false, 0, 0},
        {R"(<svg heightx="5" width = ' 16 px ' height="7"></svg>)", true, 16, 7},
        {"<svg\twidth=\"8\"\nheight=\"9\"></svg>", true, 8, 9},
        {R"(<svg width="1234567" height="10"></svg>)", false, 0, 0},
        {R"(<svg width="10p" height="10"></svg>)", false, 0, 0},
        {R"(<svg width=10 height=10></svg>)", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(engine::SpriteSource::svgSizeFromTag(c.svg, w, h), c.read) << c.svg;
        // When the size is refused, w and h are left out of the check, so callers should go by the
        // returned flag.
        if (c.read) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.svg;
        }
    }
}

TEST_F(SpriteDrawingTest, SizesTheTagDoesNotSayPlainlyAreLeftToTheRasteriser) {
    const auto file = svg("broken.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0x" height="10"></svg>)");
    const auto sized = svg("sized.svg", "<svg width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\"/></svg>");
    auto good = engine::SpriteSource::get(sized);
    ASSERT_TRUE(good);
    EXPECT_EQ(std::make_pair(good->width(), good->height()), std::make_pair(40, 20));
    // Capture starts after the good file has been loaded, so the single line expected below
    // belongs to the broken one.
    engine::LogCapture log;
    EXPECT_FALSE(engine::SpriteSource::get(file)) << "a size the rasteriser cannot read fails at once";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("not a drawable SVG: " + file.string()), std::string::npos);
}

TEST(SvgGradientText, FractionsBecomePercentagesAndUserUnitsStay) {
    // A fraction is multiplied by 100, so ".35" becomes "35%". Values that already have a percent
    // sign, gradients in userSpaceOnUse and attributes of other elements, even one called x1, have
    // to come out unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(<linearGradient id="a" x1="0" y1="0" x2="0" y2="1">)",
         R"(<linearGradient id="a" x1="0%" y1="0%" x2="0%" y2="100%">)"},
        {R"(<radialGradient id="g" cx="0.4" cy=".35" r="0.7">)",
         R"(<radialGradient id="g" cx="40%" cy="35%" r="70%">)"},
        {R"(<linearGradient x2="50%">)", R"(<linearGradient x2="50%">)"},
        {R"(<radialGradient cx="32" r="31" gradientUnits="userSpaceOnUse">)",
         R"(<radialGradient cx="32" r="31" gradientUnits="userSpaceOnUse">)"},
        {R"(<rect x1="1" width="1"/>)", R"(<rect x1="1" width="1"/>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::SpriteSource::withPercentGradients(c.in), c.out) << c.in;
}

const std::string kGame = SUNNYSIDE_BINARY;

TEST(ScreenshotCommandLine, HeadlessRunsWriteTheFrameAtTheGivenSizeAndStop) {
    testsupport::TempFolder tmp;
    const std::string shot = tmp.file("frame.png");
    // There is no --seconds, so the game has to stop by itself once the picture is written;
    // runProcess waits without a time limit. The data folder inside tmp keeps the run's files
    // apart from any others.
    auto r = testsupport::runProcess({kGame, "--headless", "--screenshot", shot, "--at", "0.2", "--size", "1000x1000",
                                      "--data-dir", tmp.file("data")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 1000);
    EXPECT_EQ(png->h, 1000);
    SDL_FreeSurface(png);
}

TEST(ScreenshotCommandLine, ARunThatEndsBeforeTheTimeFails) {
    testsupport::TempFolder tmp;
    auto r = testsupport::runProcess({kGame, "--headless", "--seconds", "0.5", "--screenshot", tmp.file("late.png"),
                                      "--at", "2", "--data-dir", tmp.file("data")});
    // An orderly failure: a crash by signal would show as a code above 128.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("before the frame at 2 s"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(tmp.file("late.png")));
}

} // namespace
