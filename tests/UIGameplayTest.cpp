// The gameplay screen from the game's own template: the combo badge's grow and
// shrink, and the help buttons, which stay hidden without a rewarded advert.

#include <gtest/gtest.h>

#include <memory>

#include "EngineTestSupport.h"
#include "platform/animation/Tweens.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/ui/Canvas.h"
#include "screens/UIGameplay.h"

using namespace testsupport;

namespace {

// gtest makes a new fixture object per test, so each test gets a freshly built screen. The store
// is owned here; screen and badge are plain pointers to things in the scene, of use only until
// TearDown shuts the engine down.
class UIGameplayTest : public EngineTest {
protected:
    std::unique_ptr<engine::ResourceStore> store;
    UIGameplay* screen = nullptr;
    engine::SceneObject* badge = nullptr;

    // A failed ASSERT here ends SetUp and gtest skips the test body, so the tests use the badge
    // and the buttons without null checks of their own.
    void SetUp() override {
        store = std::make_unique<engine::ResourceStore>(engine, SUNNYSIDE_SOURCE_ASSETS);
        engine::ResourceStore::setCurrent(store.get());
        engine::SceneObject* canvas = scene().createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        engine::Template* t = store->findTemplate("Prefabs/UI/InGame");
        ASSERT_NE(t, nullptr);
        screen = t->instantiate(canvas, true)->getComponent<UIGameplay>();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->combo && screen->comboText && screen->stageText && screen->timerText);
        ASSERT_TRUE(screen->pause && screen->skipButton && screen->blackout && screen->giantEgg);
        badge = screen->combo.get();
        runFrames(1);
    }

    // The engine is shut down while the store is still alive and still the current one; the store
    // itself goes later, with the fixture.
    void TearDown() override {
        engine.shutdown();
        engine::ResourceStore::setCurrent(nullptr);
    }

    // Adding 0.5 rounds to the nearest whole frame at 30 frames a second: 0.1 s gives 3.5, cut to
    // 3 frames.
    void runSeconds(double s) { runFrames(static_cast<int>(s * 30 + 0.5)); }
};

TEST_F(UIGameplayTest, TheComboBadgeGrowsInAndShrinksAwayOnce) {
    struct Case {
        const char* name;
        bool startShown;
        std::vector<bool> calls; // EnableCombo calls, one frame apart
        int tweensAfterCalls;
        bool shownAtEnd;
    };
    const Case cases[] = {
        {"shown twice grows once", false, {true, true}, 1, true},
        {"hiding a hidden badge does nothing", false, {false}, 0, false},
        {"hidden while shown shrinks away", true, {false}, 1, false},
        {"a show during the shrink is ignored and the badge goes", true, {false, true}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one badge, so tweens, shown state and scale are put back first; a
        // leftover tween would spoil the count.
        engine::Tweens::kill(badge);
        badge->setActive(c.startShown);
        badge->setLocalScale(engine::Vec3::one());
        for (bool call : c.calls) {
            screen->EnableCombo(call);
            runFrames(1);
        }
        EXPECT_EQ(engine::Tweens::count(badge), c.tweensAfterCalls);
        // The extra tenth of a second runs three frames past the animation's length, by which time
        // a finished tween must have dropped out of the count.
        runSeconds(UIGameplay::kComboSeconds + 0.1);
        EXPECT_EQ(badge->activeSelf(), c.shownAtEnd);
        if (c.shownAtEnd) {
            EXPECT_FLOAT_EQ(badge->localScale().x, 1.0f);
        }
        EXPECT_EQ(engine::Tweens::count(badge), 0);
    }
}

TEST_F(UIGameplayTest, HelpButtonsStayHiddenWithoutARewardedAdvert) {
    // No ad network in this engine: no advert is ever ready.
    engine::Button* buttons[] = {screen->skipButton.get(), screen->blackout.get(), screen->giantEgg.get()};
    // Shown first, so that the hidden state below has to come from the Enable calls and not from
    // the template.
    for (engine::Button* b : buttons) b->object().setActive(true);
    screen->EnableSkipButton(true);
    screen->EnableBlackoutButton(true);
    screen->EnableGiantEggButton(true);
    for (engine::Button* b : buttons) EXPECT_FALSE(b->object().activeSelf()) << b->object().name();
}

} // namespace
