// Screen controls as the player uses them: clicks, switches, sliders, the
// layout of anchored rectangles, input capture by an overlay, and the pointer
// mapped through the letterbox.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ProcessRunner.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputTranslator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"

namespace {

using engine::Button;
using engine::Input;
using engine::SceneObject;
using engine::ScreenBox;
using engine::ScreenInput;
using engine::Vec2;

// A 540 × 960 screen: one canvas unit is half a pixel.
class UiTest : public testsupport::EngineTest {
protected:
    // The engine belongs to the base class and so exists before this initialiser runs.
    Input& input = engine.system<Input>();
    SceneObject* canvas = nullptr;

    void SetUp() override {
        input.setScreenSize(540, 960);
        canvas = makeCanvas("Canvas");
    }
    // A higher order is drawn later and so lies on top. A canvas with captures set takes the input
    // from what lies below it, even if it holds no element.
    SceneObject* makeCanvas(const std::string& name, int order = 0, bool captures = false) {
        auto* o = scene().createObject(name);
        auto* c = o->addComponent<engine::Canvas>();
        c->sortingOrder = order;
        c->capturesInput = captures;
        return o;
    }
    // An element centred at `centre` (canvas units) of `size`.
    SceneObject* element(SceneObject* parent, Vec2 centre, Vec2 size, const std::string& name = "Element") {
        auto* o = scene().createObject(name, parent);
        auto* r = o->addComponent<engine::ScreenRect>();
        // With both anchors on the parent's bottom left corner the size is absolute and the
        // position counts from that corner. The pivot keeps its default, so {540, 960} with {200,
        // 100} covers 440..640 × 910..1010.
        r->anchorMin = r->anchorMax = {0, 0};
        r->size = size;
        r->position = centre;
        return o;
    }
    // Pointer events at canvas points.
    void down(Vec2 p) { input.pushPointerDown(p.x * 0.5f, p.y * 0.5f); }
    // Halving turns canvas units into pixels, so {700, 960} goes in as 350, 480. The factor fits
    // only the 540 × 960 screen of SetUp; a test that changes the screen size can't use these
    // helpers or play().
    void move(Vec2 p) { input.pushPointerMove(p.x * 0.5f, p.y * 0.5f); }
    void up(Vec2 p) { input.pushPointerUp(p.x * 0.5f, p.y * 0.5f); }
    // "down X Y", "move X Y", "up X Y" and "frame", separated by ';'.
    void play(const std::string& steps) {
        std::stringstream all(steps);
        std::string step;
        // Events only queue up here and take effect at the next frame step, so a press and a
        // release with no frame between them land in one frame. An empty or unknown step does
        // nothing.
        while (std::getline(all, step, ';')) {
            std::stringstream s(step);
            std::string what;
            // A step without coordinates, such as frame, leaves these at 0. The stream is new for
            // each step, so the failed read does not spoil the next one.
            float x = 0, y = 0;
            s >> what >> x >> y;
            if (what == "down") down({x, y});
            if (what == "move") move({x, y});
            if (what == "up") up({x, y});
            if (what == "frame") runFrames(1);
        }
    }
};

// The flags are filled by position in the table below, so a new one belongs at the end; put in
// between, it would shift the meaning of the rows.
struct ClickCase {
    const char* name;
    const char* steps; // the button covers 440..640 × 910..1010
    int clicks;
    bool interactable = true;
    bool overlayAbove = false; // a capturing canvas drawn over it
    bool coverAbove = false;   // a press-target panel over it on the same canvas
    // The button goes away between the press and the release.
    bool hideAfterFirstFrame = false;
};

class ButtonClickTest : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClickTest, AClickIsAPressAndAReleaseInside) {
    const ClickCase c = GetParam();
    SceneObject* o = element(canvas, {540, 960}, {200, 100}, "Button");
    o->addComponent<engine::ScreenImage>();
    auto* button = o->addComponent<Button>();
    button->interactable = c.interactable;
    // Counted apart from the button's own clickCount(), so that a handler run twice, or a click
    // counted without its handler, shows up.
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    // A label on the button: a press on it is a press on the button.
    element(o, {100, 50}, {100, 40}, "Icon")->addComponent<engine::ScreenImage>();
    // Made after the button under the same parent, so it lies on top; it covers 340..740 ×
    // 760..1160, the whole button.
    if (c.coverAbove) element(canvas, {540, 960}, {400, 400}, "Cover")->addComponent<engine::ScreenImage>();
    // This canvas has no element at all: capturing alone must keep the press from the button.
    if (c.overlayAbove) makeCanvas("Overlay", 5, true);
    std::string steps = c.steps;
    if (c.hideAfterFirstFrame) {
        // Cuts the script just behind the first frame, 5 being the length of that word. "down 540
        // 960; frame; up 540 960; frame" leaves "; up 540 960; frame", whose empty first step
        // play() passes over.
        const auto first = steps.find("frame");
        play(steps.substr(0, first + 5));
        steps = steps.substr(first + 5);
        o->setActive(false);
    }
    play(steps);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(button->clickCount(), c.clicks);
    // Whatever way the press ended, even by hiding the button, it must not stay held.
    EXPECT_FALSE(button->pressed());
}

// The icon sits at {100, 50} from the button's corner and covers 490..590 × 940..980, so 540 960
// lies on it, while 450 920 in the one-frame case hits the bare button. 700 is past the right edge
// at 640. Where the press starts matters: dragging out and back still clicks, dragging in from
// outside does not.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ButtonClickTest,
    ::testing::Values(
        ClickCase{"PressAndReleaseInside", "down 540 960; frame; up 545 970; frame", 1},
        ClickCase{"PressAndReleaseInOneFrame", "down 450 920; up 630 1000; frame", 1},
        ClickCase{"ReleasedOutside", "down 540 960; frame; move 700 960; frame; up 700 960; frame", 0},
        ClickCase{"DraggedOutAndBack",
                  "down 540 960; frame; move 900 300; frame; move 600 1000; frame; up 600 1000; frame", 1},
        ClickCase{"PressedOutsideReleasedInside", "down 300 960; frame; move 540 960; frame; up 540 960; frame", 0},
        ClickCase{"PressOnTheIcon", "down 540 960; frame; up 540 960; frame", 1},
        ClickCase{"NotInteractable", "down 540 960; frame; up 540 960; frame", 0, false},
        ClickCase{"UnderACapturingOverlay", "down 540 960; frame; up 540 960; frame", 0, true, true},
        ClickCase{"UnderAPanel", "down 540 960; frame; up 540 960; frame", 0, true, false, true},
        ClickCase{"HiddenWhilePressed", "down 540 960; frame; up 540 960; frame", 0, true, false, false, true},
        ClickCase{"TwoClicks", "down 540 960; frame; up 540 960; frame; down 500 950; frame; up 500 950; frame", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a capturing canvas keeps a press from the play field; a plain button lets it through. The
// button has no image here, so its rectangle alone is enough to be pressed.
TEST_F(UiTest, AButtonPressIsAlsoAPlayFieldPressAndLooksPressedWhileHeld) {
    SceneObject* o = element(canvas, {540, 960}, {200, 100});
    auto* button = o->addComponent<Button>();
    down({540, 960});
    runFrames(1);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(engine.system<ScreenInput>().playFieldPointerPressed());
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(button->stateTint(), button->pressedTint);
    up({540, 960});
    runFrames(1);
    EXPECT_TRUE(input.pointerReleased());
    // The tint goes back in the same frame that handles the release.
    EXPECT_EQ(button->stateTint(), engine::Color::white());
}

TEST_F(UiTest, AFailingClickHandlerIsLoggedAndTheFrameGoesOn) {
    auto* button = element(canvas, {540, 960}, {200, 100})->addComponent<Button>();
    button->onClick = [] { throw std::runtime_error("broken handler"); };
    // The handler throws in the first frame; the second shows that the engine still runs. An
    // exception that got out of the frame would fail the test here.
    play("down 540 960; up 540 960; frame; frame");
    // The click counts although its handler did not finish.
    EXPECT_EQ(button->clickCount(), 1);
}

struct SwitchCase {
    const char* name;
    bool shown;
    bool set;
    // How often the handler runs over two equal setIsOn calls.
    int calls;
};

class SwitchChangeTest : public UiTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchChangeTest, TheHandlerRunsOnlyWhenTheShownStateChanges) {
    const SwitchCase c = GetParam();
    auto* sw = element(canvas, {540, 960}, {200, 100})->addComponent<engine::Switch>();
    // The starting state is set silently and before a handler is attached, so the list below holds
    // only what setIsOn reports.
    sw->setIsOnWithoutNotify(c.shown);
    std::vector<bool> seen;
    sw->onValueChanged = [&](bool on) { seen.push_back(on); };
    sw->setIsOn(c.set);
    sw->setIsOn(c.set); // again: nothing more
    // Fatal, because the first entry is read next.
    ASSERT_EQ(static_cast<int>(seen.size()), c.calls);
    if (c.calls) {
        EXPECT_EQ(seen[0], c.set);
    }
    EXPECT_EQ(sw->isOn(), c.set);
}

INSTANTIATE_TEST_SUITE_P(States, SwitchChangeTest,
                         ::testing::Values(SwitchCase{"OnToOn", true, true, 0}, SwitchCase{"OnToOff", true, false, 1},
                                           SwitchCase{"OffToOff", false, false, 0},
                                           SwitchCase{"OffToOn", false, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, AClickTurnsASwitchOverOnceAndAnInactiveSwitchStays) {
    auto* sw = element(canvas, {540, 960}, {200, 100})->addComponent<engine::Switch>();
    std::vector<bool> seen;
    sw->onValueChanged = [&](bool on) { seen.push_back(on); };
    // A new switch starts on, so the first click reports false.
    play("down 540 960; frame; up 540 960; frame");
    EXPECT_EQ(seen, std::vector<bool>{false});
    // Press and release in one frame still turn it exactly once, back to on.
    play("down 540 960; up 540 960; frame");
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    sw->interactable = false;
    play("down 540 960; frame; up 540 960; frame");
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(sw->isOn());
}

struct SliderCase {
    const char* name;
    float min, max;
    bool whole;
    float set;
    float expected;
};

class SliderClampTest : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderClampTest, TheValueStaysInItsRange) {
    const SliderCase c = GetParam();
    auto* slider = element(canvas, {540, 960}, {800, 60})->addComponent<engine::Slider>();
    // Rounding and range are in place before the value, so setValue has to apply both.
    slider->wholeNumbers = c.whole;
    slider->setRange(c.min, c.max);
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected);
    // Compared with the slider's own limits and not the row's, since a range given as 10, 0 is
    // turned round to 0..10.
    EXPECT_GE(slider->value(), slider->minValue());
    EXPECT_LE(slider->value(), slider->maxValue());
}

// 3.6 rounds to 4, but 10.7 must not end at 11, outside the range. A NaN compares false with
// everything, so a plain clamp could let it through; it has to become the minimum, 2. With the
// range given as 10, 0, a value of -1 ends at 0, the lower of the two.
INSTANTIATE_TEST_SUITE_P(Values, SliderClampTest,
                         ::testing::Values(SliderCase{"Inside", 0, 10, false, 3.25f, 3.25f},
                                           SliderCase{"BelowTheRange", 0, 10, false, -5, 0},
                                           SliderCase{"AboveTheRange", 0, 10, false, 15, 10},
                                           SliderCase{"WholeNumbersRound", 0, 10, true, 3.6f, 4},
                                           SliderCase{"WholeNumbersClampFirst", 0, 10, true, 10.7f, 10},
                                           SliderCase{"RangeGivenBackwards", 10, 0, false, -1, 0},
                                           SliderCase{"NotANumberIsTheMinimum", 2, 4, false,
                                                      std::numeric_limits<float>::quiet_NaN(), 2},
                                           SliderCase{"NegativeRange", -3, -1, false, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ASliderReportsOnlyChangesAndFollowsTheDraggedPointer) {
    // The track spans canvas x 140..940.
    auto* slider = element(canvas, {540, 960}, {800, 60})->addComponent<engine::Slider>();
    slider->setRange(0, 100);
    std::vector<float> seen;
    slider->onValueChanged = [&](float v) { seen.push_back(v); };
    slider->setValue(100);
    slider->setValue(130); // clamped to what it already shows
    EXPECT_EQ(seen, std::vector<float>{100});
    // (340 - 140) / 800 is 0.25 of the track, so 25 on a range of 0..100. The press alone moves
    // the value, without a drag.
    play("down 340 960; frame");
    EXPECT_FLOAT_EQ(slider->value(), 25);
    // Far past the right end at 940: the slider keeps following the pointer outside its rectangle
    // and stops at the maximum.
    play("move 2000 960; frame");
    EXPECT_FLOAT_EQ(slider->value(), 100);
    // If the last move still counted, 140, the left end, would give 0.
    play("up 2000 960; frame; move 140 960; frame");
    EXPECT_FLOAT_EQ(slider->value(), 100); // released: moves no longer count
    // Three reports: the clamped setValue(130) and the release at the same place add none.
    EXPECT_EQ(seen, (std::vector<float>{100, 25, 100}));
}

// Anchors are fractions of the parent's box and the pivot is a fraction of the element's own, with
// 0, 0 at the bottom left. The size is added to the span between the anchors, so it can be
// negative.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, size, position;
    float scale;
    ScreenBox expected; // canvas units on the 1080 × 1920 canvas
};

class ScreenRectLayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ScreenRectLayoutTest, AnchorsPivotSizeAndScalePlaceTheBox) {
    const LayoutCase c = GetParam();
    auto* o = scene().createObject("E", canvas);
    auto* r = o->addComponent<engine::ScreenRect>();
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->size = c.size;
    r->position = c.position;
    // Scaling is about the pivot point, which stays where it is.
    o->setLocalScale({c.scale, c.scale, 1});
    // A stretched child follows its parent's box and scale.
    auto* child = scene().createObject("Child", o);
    child->addComponent<engine::ScreenRect>()->stretchToParent();
    // Takes the screen size in pixels, while the boxes come back in canvas units.
    const auto entries = canvas->getComponent<engine::Canvas>()->layout(540, 960);
    // The canvas itself is entry 0, followed by the element and its child, so the loop checks
    // entries 1 and 2 against the same box.
    ASSERT_EQ(entries.size(), 3u);
    for (int i : {1, 2}) {
        const ScreenBox b = entries[static_cast<std::size_t>(i)].placement.box();
        EXPECT_NEAR(b.x, c.expected.x, 1e-3) << i;
        EXPECT_NEAR(b.y, c.expected.y, 1e-3) << i;
        EXPECT_NEAR(b.w, c.expected.w, 1e-3) << i;
        EXPECT_NEAR(b.h, c.expected.h, 1e-3) << i;
    }
}

// With margins, 1080 - 100 = 980 and 1920 - 200 = 1720, centred on 540, 960, so the box starts at
// 50, 100. The corner's pivot lands at 40, 1920 - 60 = 1860 and the box hangs 120 below it, from
// 1740. The band hangs 160 below 1860, from 1700. At scale 2 the pivot stays at 540, 140 and the
// width of 600 reaches 300 to each side, so x is 240. Scale 0 leaves just the pivot point.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ScreenRectLayoutTest,
    ::testing::Values(
        LayoutCase{
            "CentredPoint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, 1, {440, 910, 200, 100}},
        LayoutCase{"StretchedWithMargins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, 1, {50, 100, 980, 1720}},
        LayoutCase{"TopLeftCorner", {0, 1}, {0, 1}, {0, 1}, {300, 120}, {40, -60}, 1, {40, 1740, 300, 120}},
        LayoutCase{"TopBand", {0, 1}, {1, 1}, {0.5f, 1}, {0, 160}, {0, -60}, 1, {0, 1700, 1080, 160}},
        LayoutCase{
            "ScaledAboutThePivot", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 120}, {0, 140}, 2, {240, 140, 600, 240}},
        LayoutCase{
            "ShrunkToNothing", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, 0, {540, 960, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ACapturingOverlayBlocksThePlayFieldWhileItIsUp) {
    SceneObject* overlay = makeCanvas("Advert", 10, true);
    // Covers 920..1040 × 1760..1880, so 980 1820 is its centre.
    auto* close = element(overlay, {980, 1820}, {120, 120})->addComponent<Button>();
    ScreenInput& screen = engine.system<ScreenInput>();
    play("down 980 1820; frame");
    // The raw input still sees the press; only the play-field questions leave it out.
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(screen.inputBlocked());
    EXPECT_TRUE(ScreenInput::blocked());
    EXPECT_FALSE(screen.playFieldPointerPressed());
    EXPECT_FALSE(screen.playFieldPointerHeld());
    // Can be attached after the press, since a click runs at the release. It hides the overlay,
    // and the block must be gone by the end of that frame.
    close->onClick = [&] { overlay->setActive(false); };
    play("up 980 1820; frame");
    EXPECT_EQ(close->clickCount(), 1); // the overlay's own controls still work
    EXPECT_FALSE(screen.inputBlocked());
    play("down 100 100; frame");
    EXPECT_TRUE(screen.playFieldPointerPressed());
    // Blocking by hand is counted: two calls with true need two with false, so the first false
    // still leaves the input blocked.
    screen.setInputBlocked(true);
    screen.setInputBlocked(true);
    screen.setInputBlocked(false);
    EXPECT_TRUE(screen.inputBlocked());
    screen.setInputBlocked(false);
    EXPECT_FALSE(screen.inputBlocked());
}

// The drawing order is kept between changes; each change below must show in
// the next answer. Canvases A (order 0), B (1) and C (2, under a holder object)
// are asked for once before the change. Changes that cannot touch the canvases
// (`keepsOrder`: the play field's eggs come and go all the time) must not even
// remake the kept order.
struct OrderChangeCase {
    const char* name;
    // Gets the scene, A, B and the holder. C is not passed; a case reaches it through the holder.
    std::function<void(engine::Scene&, SceneObject* a, SceneObject* b, SceneObject* holder)> change;
    std::vector<std::string> expected;
    // When set, the kept order must stay in the same storage, not merely hold equal names.
    bool keepsOrder = false;
};

// A play-field part with no drawing on the screen.
struct FieldPart : engine::Component {};

class DrawingOrderTest : public UiTest, public ::testing::WithParamInterface<OrderChangeCase> {};

TEST_P(DrawingOrderTest, EveryChangeThatMovesACanvasShowsInTheNextAnswer) {
    // Takes away the canvas from SetUp, so that only A, B and C can turn up; the zero-length frame
    // lets the destroy take effect.
    scene().destroy(canvas);
    engine.runFrame(0);
    SceneObject* a = makeCanvas("A", 0);
    SceneObject* b = makeCanvas("B", 1);
    SceneObject* holder = scene().createObject("Holder");
    SceneObject* c = scene().createObject("C", holder);
    c->addComponent<engine::Canvas>()->sortingOrder = 2;
    auto names = [&] {
        std::vector<std::string> out;
        for (const engine::Canvas* canvas : engine::Canvas::inDrawingOrder(scene()))
            out.push_back(canvas->object().name());
        return out;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
    // An unchanged address is taken as the sign that the order was not remade.
    const engine::Canvas* const* kept = engine::Canvas::inDrawingOrder(scene()).data();
    GetParam().change(scene(), a, b, holder);
    EXPECT_EQ(names(), GetParam().expected);
    if (GetParam().keepsOrder) {
        EXPECT_EQ(engine::Canvas::inDrawingOrder(scene()).data(), kept);
    }
}

// Only outermost canvases are listed: one that gets another canvas above it drops out, as C does
// when the holder moves into A or becomes a canvas itself. The object parameters are auto, so a
// call of a member template through them needs the template keyword.
INSTANTIATE_TEST_SUITE_P(
    Changes, DrawingOrderTest,
    ::testing::Values(
        OrderChangeCase{"ObjectDeactivated", [](auto&, auto*, auto* b, auto*) { b->setActive(false); }, {"A", "C"}},
        OrderChangeCase{"ParentDeactivated", [](auto&, auto*, auto*, auto* h) { h->setActive(false); }, {"A", "B"}},
        OrderChangeCase{"Reactivated",
                        [](auto&, auto*, auto* b, auto*) {
                            // Both switches fall between two questions, so the order must come out
                            // as if nothing had happened.
                            b->setActive(false);
                            b->setActive(true);
                        },
                        {"A", "B", "C"}},
        OrderChangeCase{
            "CanvasDisabled",
            [](auto&, auto*, auto* b, auto*) { b->template getComponent<engine::Canvas>()->setEnabled(false); },
            {"A", "C"}},
        OrderChangeCase{
            "SortingOrderRaised",
            [](auto&, auto*, auto* b, auto*) { b->template getComponent<engine::Canvas>()->sortingOrder = 5; },
            {"A", "C", "B"}},
        OrderChangeCase{
            "MovedInsideAnotherCanvas", [](auto&, auto* a, auto*, auto* h) { h->setParent(a); }, {"A", "B"}},
        OrderChangeCase{"MovedOutOfACanvas",
                        [](auto& s, auto* a, auto*, auto* h) {
                            h->setParent(a);
                            // The frame runs while C is nested in A, so the move out is a change
                            // of its own and not just the first one undone.
                            s.engine().runFrame(0);
                            h->setParent(nullptr);
                        },
                        {"A", "B", "C"}},
        OrderChangeCase{"CanvasAdded",
                        [](auto& s, auto*, auto*, auto*) {
                            // D has the same order as B and, made after it, follows it.
                            s.createObject("D")->template addComponent<engine::Canvas>()->sortingOrder = 1;
                        },
                        {"A", "B", "D", "C"}},
        OrderChangeCase{
            "CanvasAddedAboveAnother",
            [](auto&, auto*, auto*, auto* h) { h->template addComponent<engine::Canvas>()->sortingOrder = 9; },
            {"A", "B", "Holder"}},
        OrderChangeCase{"CanvasDestroyed",
                        [](auto& s, auto* a, auto*, auto*) {
                            // Only the component goes; the object A stays, without a canvas.
                            s.destroy(a->template getComponent<engine::Canvas>());
                            s.engine().runFrame(0);
                        },
                        {"B", "C"}},
        OrderChangeCase{"ObjectDestroyed",
                        [](auto& s, auto*, auto*, auto* h) {
                            // C goes with its parent.
                            s.destroy(h);
                            s.engine().runFrame(0);
                        },
                        {"A", "B"}},
        OrderChangeCase{"DisabledCanvasAddedAboveAnother",
                        [](auto&, auto*, auto*, auto* h) {
                            // A disabled canvas still counts as the outer one, so C drops out
                            // although the holder is not listed either.
                            h->template addComponent<engine::Canvas>()->setEnabled(false);
                        },
                        {"A", "B"}},
        OrderChangeCase{"PartAdded",
                        [](auto& s, auto*, auto*, auto*) { s.createObject("Egg")->template addComponent<FieldPart>(); },
                        {"A", "B", "C"},
                        true},
        OrderChangeCase{"PartDestroyed",
                        [](auto& s, auto*, auto*, auto*) {
                            SceneObject* egg = s.createObject("Egg");
                            egg->template addComponent<FieldPart>();
                            // Asks again once the egg is there, so that its removal alone follows
                            // an answered question.
                            engine::Canvas::inDrawingOrder(s);
                            s.destroy(egg);
                            s.engine().runFrame(0);
                        },
                        {"A", "B", "C"},
                        true},
        OrderChangeCase{"PartDeactivated",
                        [](auto& s, auto*, auto*, auto*) {
                            SceneObject* egg = s.createObject("Egg");
                            egg->template addComponent<FieldPart>();
                            engine::Canvas::inDrawingOrder(s);
                            egg->setActive(false);
                        },
                        {"A", "B", "C"},
                        true},
        OrderChangeCase{"ElementAddedInsideACanvas",
                        [](auto& s, auto* a, auto*, auto*) {
                            s.createObject("Label", a)->template addComponent<engine::ScreenRect>();
                        },
                        {"A", "B", "C"},
                        true},
        OrderChangeCase{"CanvasAddedInsideACanvas",
                        [](auto& s, auto* a, auto*, auto*) {
                            // An inner canvas is not listed, so even an order of -5, lower than
                            // the rest, moves nothing.
                            s.createObject("Inner", a)->template addComponent<engine::Canvas>()->sortingOrder = -5;
                        },
                        {"A", "B", "C"},
                        true},
        OrderChangeCase{"InactiveCanvasAdded",
                        [](auto& s, auto*, auto*, auto*) {
                            SceneObject* d = s.createObject("D");
                            // Switched off before the canvas is added, so the canvas is at no time
                            // active.
                            d->setActive(false);
                            d->template addComponent<engine::Canvas>();
                        },
                        {"A", "B", "C"},
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

// The templates of the resource store live in a dormant scene of their own: an
// overlay among them is neither drawn nor blocking in the running scene, and
// asking about both scenes in turn gives each its own canvases.
TEST_F(UiTest, CanvasesOfAnotherSceneAreNotInTheDrawingOrderNorBlock) {
    ScreenInput& screen = engine.system<ScreenInput>();
    engine::Scene templates(engine, true);
    templates.createObject("Advert")->addComponent<engine::Canvas>()->capturesInput = true;
    auto names = [](const engine::Scene& s) {
        std::vector<std::string> out;
        for (const engine::Canvas* c : engine::Canvas::inDrawingOrder(s)) out.push_back(c->object().name());
        return out;
    };
    // The second round asks each scene again after the other was answered, so an order kept for
    // one must not be handed out for the other.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(names(templates), std::vector<std::string>{"Advert"});
        EXPECT_EQ(names(scene()), std::vector<std::string>{"Canvas"});
        EXPECT_FALSE(screen.inputBlocked());
    }
}

TEST_F(UiTest, AnOverlayShownAfterTheQuestionWasAskedBlocksAtOnce) {
    ScreenInput& screen = engine.system<ScreenInput>();
    SceneObject* overlay = makeCanvas("Advert", 10, true);
    overlay->setActive(false);
    // Asked while the overlay is hidden, so an answer kept from here would be out of date after
    // the next line.
    EXPECT_FALSE(screen.inputBlocked());
    overlay->setActive(true);
    EXPECT_TRUE(screen.inputBlocked());
    // No frame runs between any change and its question, so this plain field too must be read
    // afresh.
    overlay->getComponent<engine::Canvas>()->capturesInput = false;
    EXPECT_FALSE(screen.inputBlocked());
}

struct LetterboxPointCase {
    const char* name;
    // Window points, counted from the top left.
    int windowX, windowY;
    Vec2 expected; // picture pixels, origin bottom left
};

class LetterboxPointerTest : public UiTest, public ::testing::WithParamInterface<LetterboxPointCase> {};

// A 1000 × 1000 point window drawn at twice the density: the picture is 1126 × 2000
// pixels from x 437.
TEST_P(LetterboxPointerTest, PointerPositionsArePixelsOfThePicture) {
    const LetterboxPointCase c = GetParam();
    engine::SdlInputTranslator translator(input);
    // The window size in points, then in pixels: 2 pixels to a point.
    translator.setSizes(1000, 1000, 2000, 2000);
    // 437 + 1126 leaves 437 on the right too, so equal bars stand on both sides. Setting the
    // picture also replaces the 540 × 960 screen of SetUp.
    translator.setPicture(437, 0, 1126, 2000);
    EXPECT_EQ(input.screenWidth(), 1126);
    EXPECT_EQ(input.screenHeight(), 2000);
    translator.mouseButton(1, engine::SdlInputTranslator::kLeftButton, true, c.windowX, c.windowY);
    runFrames(1);
    EXPECT_NEAR(input.pointerPosition().x, c.expected.x, 1e-3);
    EXPECT_NEAR(input.pointerPosition().y, c.expected.y, 1e-3);
}

// x is 2 × windowX - 437 and y is 2000 - 2 × windowY, held within the picture. The centre gives
// 1000 - 437 = 563 and 2000 - 1000 = 1000, the corner 438 - 437 = 1 and 0. In the left bar 100 -
// 437 = -337 becomes 0; in the right bar 1980 - 437 = 1543 becomes 1126.
INSTANTIATE_TEST_SUITE_P(Points, LetterboxPointerTest,
                         ::testing::Values(LetterboxPointCase{"Centre", 500, 500, {563, 1000}},
                                           LetterboxPointCase{"PictureCorner", 219, 1000, {1, 0}},
                                           LetterboxPointCase{"LeftBarClampsToTheEdge", 50, 250, {0, 1500}},
                                           LetterboxPointCase{"RightBarClampsToTheEdge", 990, 0, {1126, 2000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, TheSampleScreenTemplateCarriesEveryControlWithItsFields) {
    engine::ResourceStore store(engine, SUNNYSIDE_SOURCE_ASSETS);
    engine::TemplateLoader loader(store.templateScene(), &store);
    // The original is built in the store's template scene and the checks are made on its copy, so
    // a field has to survive both loading and copying.
    SceneObject& original = loader.build(
        engine::TemplateLoader::parse(testsupport::readFile(SUNNYSIDE_TEST_DATA "/ui/ControlsSample.json")), "Sample");
    SceneObject* copy = engine::Template::copy(original, nullptr);
    runFrames(1);
    auto* panel = copy->find("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->find("SoundRow/Toggle")->getComponent<engine::Switch>()->isOn());
    EXPECT_FALSE(panel->find("VibrateRow/Toggle")->getComponent<engine::Switch>()->isOn());
    EXPECT_FLOAT_EQ(panel->find("Loading")->getComponent<engine::Slider>()->value(), 0.6f);
    EXPECT_FALSE(panel->find("Skip")->getComponent<Button>()->interactable);
    EXPECT_FALSE(panel->find("Play")->getComponent<engine::ScreenImage>()->sprite.file.empty());
    // A press on the play button clicks it.
    auto* play = panel->find("Play")->getComponent<Button>();
    // Canvas units again, so 165, 270 in pixels. The empty canvas of SetUp is still there but
    // captures nothing, so it does not keep the press from the button.
    down({330, 540});
    up({330, 540});
    runFrames(1);
    EXPECT_EQ(play->clickCount(), 1);
}

} // namespace
