// The black-out: the overlay's animations from the game's own templates handing
// over to and from the play field's darkness, and the darkness keeping its
// circle of light on the flashlight.

#include <gtest/gtest.h>

#include <memory>

#include "EngineTestSupport.h"
#include "foundation/Enums.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenImage.h"
#include "playfield/Hand.h"
#include "resources/ResourceManager.h"
#include "screens/UIBlackOut.h"
#include "screens/UIManager.h"

using namespace testsupport;
using Enums::UISTATE;

namespace {

// Builds just enough of the game for the black-out: the overlay under a canvas, the darkness under
// the camera, and a hand with a flashlight, joined by setting the managers' references directly.
class UIBlackOutTest : public EngineTest {
protected:
    std::unique_ptr<engine::ResourceStore> store;
    UIManager* ui = nullptr;
    ResourceManager* rm = nullptr;
    engine::SceneObject* overlay = nullptr;
    UIBlackOut* blackOut = nullptr;
    engine::ScreenImage* veil = nullptr; // the overlay's dark cover
    engine::SceneObject* darkness = nullptr;
    engine::SceneObject* handObject = nullptr;
    engine::SceneObject* flashlight = nullptr;

    void SetUp() override {
        store = std::make_unique<engine::ResourceStore>(engine, SUNNYSIDE_SOURCE_ASSETS);
        // The current store is a global pointer to an object this fixture owns, so TearDown has to
        // clear it.
        engine::ResourceStore::setCurrent(store.get());

        // The screen manager only for its state; its start-up chain never runs here.
        ui = scene().createObject("UIManager")->addComponent<UIManager>();
        // Must happen before the first frame, which runs at the end of SetUp.
        ui->setEnabled(false);
        rm = scene().createObject("ResourceManager")->addComponent<ResourceManager>();

        engine::SceneObject* camera = scene().createObject("Main Camera");
        camera->setPosition({0, 0, -10});
        engine::SceneObject* canvas = scene().createObject("Canvas", camera);
        canvas->addComponent<engine::Canvas>();

        overlay = instantiate("Prefabs/UI/BlackOut", canvas);
        overlay->setActive(false);
        blackOut = overlay->getComponent<UIBlackOut>();
        // A failed ASSERT in SetUp also keeps the test body from running, so the tests can use
        // these pointers without checking them.
        ASSERT_NE(blackOut, nullptr);
        ui->uiBlackOut = blackOut->ref<UIBlackOut>();
        engine::SceneObject* dark = overlay->find("Dark");
        ASSERT_NE(dark, nullptr);
        veil = dark->getComponent<engine::ScreenImage>();
        ASSERT_NE(veil, nullptr);

        darkness = instantiate("Prefabs/BlackOut", camera);
        rm->blackout = darkness->ref();

        handObject = scene().createObject("HandP");
        Hand* hand = handObject->addComponent<Hand>();
        flashlight = scene().createObject("Flashlight", handObject);
        // Off the hand's own position on purpose: with the hand at (2, 5.4) the light hangs at
        // (2.6, 5.2), so a darkness that followed the hand would be found out.
        flashlight->setLocalPosition({0.6f, -0.2f, 0});
        hand->flashlight = flashlight->ref();
        rm->handProp = hand->ref<Hand>();
        runFrames(1);
    }

    void TearDown() override {
        // The engine goes down while the store is still current. Only then is the pointer cleared,
        // and the store itself is freed later with the fixture.
        engine.shutdown();
        engine::ResourceStore::setCurrent(nullptr);
    }

    engine::SceneObject* instantiate(const char* path, engine::SceneObject* parent) {
        engine::Template* t = store->findTemplate(path);
        EXPECT_NE(t, nullptr) << path;
        // A missing template is reported with its path, and a plain object stands in for it, so
        // SetUp reaches its own checks instead of using null.
        return t ? t->instantiate(parent, true) : scene().createObject("missing", parent);
    }

    // Rounds to the nearest whole frame at 30 frames per second: 0.5 s gives 15.
    void runSeconds(double s) { runFrames(static_cast<int>(s * 30 + 0.5)); }
};

TEST_F(UIBlackOutTest, EachAnimationEndsWithItsHandOver) {
    struct Case {
        const char* name;
        bool lightsOut;      // "StartBlackout" at a stage start, else "EndBlackout" for the light-on help
        UISTATE state;       // the screen state when the animation ends
        bool darknessBefore; // the darkness was on when the animation began
        bool darknessAfter, overlayAfter;
    };
    // During play the overlay hands over and disappears, leaving the darkness on or off to match
    // the lights. In the other states it stays up in its last pose and the darkness is off.
    const Case cases[] = {
        {"lights out during play: the darkness takes over", true, UISTATE::INGAME, false, true, false},
        {"lights out under the menu: the overlay stays, no darkness", true, UISTATE::MENU, true, false, true},
        {"lights on during play: both go", false, UISTATE::INGAME, false, false, false},
        {"lights on outside play: the darkness goes, the overlay stays", false, UISTATE::WIN, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so each sets the darkness, the state and the overlay itself
        // and does not depend on the case before it.
        darkness->setActive(c.darknessBefore);
        ui->currState = c.state;
        if (c.lightsOut) {
            overlay->setActive(true); // the stage start shows it first
            blackOut->PlayStartBlackOut();
            // The menu case gives this check its weight, as there the darkness was on beforehand.
            EXPECT_FALSE(darkness->activeSelf()) << "the darkness goes at once while the lights flicker out";
        } else {
            // Hidden first, to show that PlayEndBlackOut brings the overlay up by itself.
            overlay->setActive(false);
            blackOut->PlayEndBlackOut();
            EXPECT_TRUE(overlay->activeSelf());
        }
        runSeconds(0.5);
        EXPECT_TRUE(overlay->activeSelf()) << "the overlay plays its animation first";
        EXPECT_GT(veil->color.a, 0.1f) << "the overlay's veil still shows half way through";
        // At 1.5 s in total the animation has ended and the hand-over is done.
        runSeconds(1.0);
        EXPECT_EQ(darkness->activeSelf(), c.darknessAfter);
        EXPECT_EQ(overlay->activeSelf(), c.overlayAfter);
        if (c.overlayAfter) {
            // The veil's opacity stays at 0.85 after lights out and at 0 after lights on, when the
            // overlay is active but cannot be seen.
            EXPECT_NEAR(veil->color.a, c.lightsOut ? 0.85f : 0.0f, 0.01f) << "the overlay left up shows its last pose";
        }
    }
}

TEST_F(UIBlackOutTest, TheDarknessKeepsItsLightOnTheFlashlight) {
    struct Case {
        const char* name;
        engine::Vec3 hand;
        bool onEgg; // the flashlight handed to the egg after the drop
    };
    engine::SceneObject* egg = scene().createObject("Egg");
    const Case cases[] = {
        {"in the hand at the start point", {-6.5f, 5.4f, 0}, false},
        {"in the hand at its stop", {2.0f, 5.4f, 0}, false},
        {"on the falling egg", {1.5f, -3.0f, 0}, true},
    };
    // Taken before anything moves: the darkness follows the light in x and y only.
    const float depth = darkness->position().z;
    darkness->setActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onEgg) {
            egg->setPosition(c.hand);
            // No case puts the flashlight back under the hand, so the egg case has to stay last; a
            // hand case after it would no longer move the light.
            flashlight->setParent(egg, true);
            flashlight->setLocalPosition({0, 0, 0});
        } else {
            handObject->setPosition(c.hand);
        }
        runFrames(1);
        // Read after the frame has run, so the darkness is compared with where the light is now
        // and may not lag a frame behind.
        const engine::Vec3 light = flashlight->position();
        EXPECT_NEAR(darkness->position().x, light.x, 1e-4);
        EXPECT_NEAR(darkness->position().y, light.y, 1e-4);
        EXPECT_FLOAT_EQ(darkness->position().z, depth) << "the cover keeps its depth in front of the stage";
    }
}

} // namespace
