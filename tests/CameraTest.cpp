/*
 * Checks how an orthographic camera converts between viewport, screen pixels and world, how it
 * fits a width, and which camera counts as the main one. Tests set the screen size through the
 * input system and place cameras in the scene. Half the visible height is orthographicSize, and
 * half the width is that times the screen's width over its height. The placement cases carry
 * worked points, and round trips then check the conversions against each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "TemplateFixtures.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using namespace testsupport;
using engine::Camera;
using engine::Input;
using engine::SceneObject;
using engine::Vec3;
using testsupport::templateFixtures;

namespace {

class CameraTest : public EngineTest {
protected:
    Camera* makeCamera(const char* name, Vec3 position = {0, 0, -10}, float rotation = 0, float size = 5) {
        SceneObject* o = scene().createObject(name);
        o->setPosition(position);
        o->setRotation(rotation);
        Camera* camera = o->addComponent<Camera>();
        camera->orthographicSize = size;
        return camera;
    }
    void screen(int w, int h) { engine.system<Input>().setScreenSize(w, h); }
};

void expectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, FittingTheFrameWidthOnAPortraitPhoneGivesItsHalfHeight) {
    screen(1080, 1920);
    engine::ResourceStore store(engine, templateFixtures());
    engine::Template* rink = store.findTemplate("Prefabs/Rink");
    ASSERT_NE(rink, nullptr);
    const SceneObject* frame = rink->instantiate();
    const auto* sprite = frame->getComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    const float width = sprite->worldSize().x;
    EXPECT_FLOAT_EQ(width, 10.0f);

    Camera* camera = makeCamera("main");
    // Half the height is half the width times the screen's height over its width: 5 * 1920 / 1080
    // = 8.889.
    camera->fitWidth(width);
    EXPECT_NEAR(camera->orthographicSize, 8.889f, 5e-4f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 10.0f * 1920.0f / 1080.0f * 0.5f);
    // The frame's edges sit on the screen's edges.
    expectNear(camera->viewportToWorld({0, 0.5f, 10}), {-5, 0, 0}, 1e-4f, "left edge");
    expectNear(camera->viewportToWorld({1, 0.5f, 10}), {5, 0, 0}, 1e-4f, "right edge");
}

struct PlacementCase {
    const char* name;
    int screenW, screenH;
    Vec3 position;
    float rotation;
    float size;
    Vec3 viewport; // a viewport point and where it lands in the world
    Vec3 world;
};

class CameraConversionTest : public CameraTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(CameraConversionTest, MapsKnownPointsAndEveryConversionRoundTrips) {
    const PlacementCase c = GetParam();
    screen(c.screenW, c.screenH);
    Camera* camera = makeCamera("main", c.position, c.rotation, c.size);
    expectNear(camera->viewportToWorld(c.viewport), c.world, 1e-3f, "viewport to world");
    expectNear(camera->worldToViewport(c.world), c.viewport, 1e-5f, "world to viewport");

    // Two corners and an inner point; the last has depth 2, so a depth other than zero must
    // survive the trip too.
    const Vec3 screenPoints[] = {
        {0, 0, 0}, {c.screenW * 0.3f, c.screenH * 0.85f, 0}, {c.screenW * 1.0f, c.screenH * 1.0f, 2}};
    for (Vec3 s : screenPoints) {
        const Vec3 w = camera->screenToWorld(s);
        expectNear(camera->worldToScreen(w), s, 1e-2f, "screen round trip");
        expectNear(camera->viewportToScreen(camera->screenToViewport(s)), s, 1e-3f, "viewport round trip");
        EXPECT_NEAR(w.z, c.position.z + s.z, 1e-5f) << "z is the distance in front of the camera";
    }
}

// A size of 8 on 1080 x 1920 gives a half width of 8 * 1080 / 1920 = 4.5, hence the corner at
// (-4.5, -8). In landscape a size of 2 gives 2 * 16 / 9 = 3.556, added to the camera's x of 1.
// Turned by 90 degrees, the right edge's offset (4, 0) becomes (0, 4), which pins positive
// rotation as counter-clockwise.
INSTANTIATE_TEST_SUITE_P(
    Placements, CameraConversionTest,
    ::testing::Values(
        PlacementCase{"CentreIsTheCameraPosition", 1080, 1920, {2, 3, -10}, 0, 5, {0.5f, 0.5f, 10}, {2, 3, 0}},
        PlacementCase{"BottomLeftCorner", 1080, 1920, {0, 0, -10}, 0, 8, {0, 0, 10}, {-4.5f, -8, 0}},
        PlacementCase{"TopRightLandscape", 1920, 1080, {1, 1, 0}, 0, 2, {1, 1, 0}, {1 + 2 * 16.0f / 9.0f, 3, 0}},
        PlacementCase{"TurnedQuarter", 1000, 1000, {0, 0, -10}, 90, 4, {1, 0.5f, 10}, {0, 4, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, ScreenPositionsAreBottomLeftPixels) {
    screen(1080, 1920);
    Camera* camera = makeCamera("main", {0, 0, -10}, 0, 8);
    const Vec3 v = camera->screenToViewport({540, 1632, 0});
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 0.85f); // a press on the top 15 % of the screen reads above this
    // 0.85 of the height lies 0.85 * 2 - 1 = 0.7 of the way from the middle to the top edge, so y
    // is 0.7 * 8 = 5.6.
    EXPECT_NEAR(camera->screenToWorld({540, 1632, 0}).y, 0.7f * 8, 1e-4f);
}

// Creation order decides: "off" was made first but is passed over while its object is inactive,
// and it takes over from "play" once that object is active. "ui" would qualify as well, but comes
// later.
TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* off = makeCamera("off");
    off->object().setActive(false);
    Camera* disabled = makeCamera("disabled");
    disabled->setEnabled(false);
    Camera* play = makeCamera("play");
    makeCamera("ui");
    EXPECT_EQ(Camera::main(), play);
    off->object().setActive(true);
    EXPECT_EQ(Camera::main(), off);
}

TEST_F(CameraTest, ScreenSizeChangesTheVisibleWidth) {
    Camera* camera = makeCamera("main", {0, 0, -10}, 0, 5);
    // The size changes after the camera was made, and the width must follow: 5 * 1000 / 2000 =
    // 2.5, then 5 * 2000 / 1000 = 10.
    screen(1000, 2000);
    EXPECT_NEAR(camera->viewportToWorld({1, 0.5f, 0}).x, 2.5f, 1e-5f);
    screen(2000, 1000);
    EXPECT_NEAR(camera->viewportToWorld({1, 0.5f, 0}).x, 10.0f, 1e-5f);
}

} // namespace
