/*
 * Drives the engine's Input system through its push calls and checks what a frame then reads from
 * it. A push shows only once a frame has sampled it, so the tests push, run one frame and then
 * look; pressed and released last for that one frame, while held stays until the release. Pointer,
 * keys, script events and gamepad all feed the same state, and several tests are about how these
 * sources share it. The last part sends window coordinates, fingers and key codes through
 * SdlInputTranslator, which turns them into pushes on the same Input.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlInputTranslator.h"

using namespace testsupport;
using engine::Input;
using engine::Key;
using engine::SdlInputTranslator;
using engine::Vec2;

namespace {

// One frame of a press sequence: what arrives before it ('d' down, 'u' up,
// 'm' move) and what the frame then reads.
struct FrameStep {
    // The letters are pushed in order before a single frame runs, so "du" is a full press and
    // release within one frame and "" is a frame without input.
    const char* pushes;
    bool pressed, held, released;
};

struct SequenceCase {
    // Becomes part of the generated test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::vector<FrameStep> frames;
};

class InputTest : public EngineTest {};

// Which input a sequence is played on; pointer and keys must follow the same rules, so one table
// serves both.
enum class Source { Pointer, Key };

class InputSequenceTest : public EngineTest, public ::testing::WithParamInterface<std::tuple<SequenceCase, Source>> {};

// Plays one sequence frame by frame and compares the three readings after each frame. State
// carries over from one step to the next, so a step's expected values depend on the steps before
// it.
TEST_P(InputSequenceTest, ReadsPressedHeldAndReleasedPerFrame) {
    const auto& [c, source] = GetParam();
    Input& input = engine.system<Input>();
    int frameNo = 0;
    for (const FrameStep& step : c.frames) {
        for (const char* p = step.pushes; *p; ++p) {
            if (source == Source::Pointer) {
                if (*p == 'd') input.pushPointerDown(10, 20);
                if (*p == 'm') input.pushPointerMove(30, 40);
                if (*p == 'u') input.pushPointerUp();
            } else {
                // A key has no counterpart to 'm', so for keys that step is simply a frame with
                // nothing pushed.
                if (*p == 'd') input.pushKey(Key::Space, true);
                if (*p == 'u') input.pushKey(Key::Space, false);
            }
        }
        runFrames(1);
        ++frameNo;
        const bool pressed = source == Source::Pointer ? input.pointerPressed() : input.keyPressed(Key::Space);
        const bool held = source == Source::Pointer ? input.pointerHeld() : input.keyHeld(Key::Space);
        const bool released = source == Source::Pointer ? input.pointerReleased() : input.keyReleased(Key::Space);
        EXPECT_EQ(pressed, step.pressed) << "frame " << frameNo;
        EXPECT_EQ(held, step.held) << "frame " << frameNo;
        EXPECT_EQ(released, step.released) << "frame " << frameNo;
    }
    // Pushing Space must not touch the state of another key.
    if (source == Source::Key) {
        EXPECT_FALSE(input.keyHeld(Key::Escape));
    }
}

// Pressed and released report that something happened during the frame, while held is the state at
// its end. So "du" reads pressed and released but not held, and a quick tap is not lost, and "ud"
// on a held input reads all three. A second down while held, or an up with nothing held, changes
// nothing.
const std::vector<SequenceCase> kSequences = {
    {"PressHoldRelease",
     {{"d", true, true, false},
      {"", false, true, false},
      {"m", false, true, false},
      {"u", false, false, true},
      {"", false, false, false}}},
    {"DownAndUpInOneFrame", {{"du", true, false, true}, {"", false, false, false}}},
    {"UpAndDownInOneFrameWhileHeld", {{"d", true, true, false}, {"ud", true, true, true}, {"", false, true, false}}},
    {"SecondDownWhileHeldIsNoPress", {{"d", true, true, false}, {"d", false, true, false}}},
    {"UpWithoutDownIsNoRelease", {{"u", false, false, false}, {"", false, false, false}}},
};

// Each of the 5 sequences runs on both sources, which makes 10 tests.
INSTANTIATE_TEST_SUITE_P(Sequences, InputSequenceTest,
                         ::testing::Combine(::testing::ValuesIn(kSequences),
                                            ::testing::Values(Source::Pointer, Source::Key)),
                         [](const auto& info) {
                             // Joins the sequence and the source, as in "PressHoldReleaseKey";
                             // without the suffix the two runs of a sequence would share one name,
                             // which GoogleTest does not allow.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Source::Pointer ? "Pointer" : "Key");
                         });

// Keeps the input steady for the length of a frame: objects updated early and late in it read the
// same state.
TEST_F(InputTest, InputPushedDuringAFrameShowsFromTheNextSample) {
    Input& input = engine.system<Input>();
    std::vector<bool> seen;
    Probe* probe = scene().createObject("reader")->addComponent<Probe>(&journal, "reader");
    // Runs once per frame. The size is 2 right after the second reading is stored, so the push
    // falls within frame 2, is read as pressed in frame 3, and by frame 4 is merely held. The
    // lambda refers to locals of the test, so it must not run after the test body ends.
    probe->onUpdate = [&] {
        seen.push_back(input.pointerPressed());
        if (seen.size() == 2) input.pushPointerDown(1, 1);
    };
    runFrames(4);
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false}));
}

TEST_F(InputTest, ScriptLinesBecomeBottomLeftPixelsAndKeyNames) {
    Input& input = engine.system<Input>();
    // Script positions are fractions of the screen, so the size has to be known before they can
    // become pixels.
    input.setScreenSize(1080, 1920);
    auto script = engine::InputScript::parseText("0.0 down 0.5 0.2\n0.0 key-down escape\n", "test");
    ASSERT_TRUE(script.ok()) << script.error;
    // The events are pushed directly, all ahead of one frame; nothing here waits for their times.
    for (const auto& e : script.events) input.pushScriptEvent(e);
    runFrames(1);
    EXPECT_TRUE(input.pointerPressed());
    // 0.5 * 1080 = 540 and 0.2 * 1920 = 384. The script's y already counts from the bottom, so it
    // is scaled but not flipped.
    EXPECT_EQ(input.pointerPosition(), Vec2(540, 384));
    EXPECT_TRUE(input.keyPressed(Key::Escape));

    script = engine::InputScript::parseText("0.0 move 0.25 0.75\n0.0 up\n", "test");
    ASSERT_TRUE(script.ok()) << script.error;
    for (const auto& e : script.events) input.pushScriptEvent(e);
    runFrames(1);
    EXPECT_TRUE(input.pointerReleased());
    EXPECT_EQ(input.pointerPosition(), Vec2(270, 1440)); // the release happens where the pointer was
}

// pushKey by name returns whether it knows the name, which lets a caller notice a wrong one.
// "back" is accepted as a second name for Escape, as in the script parser.
TEST_F(InputTest, KeyNamesTakeBackAsEscapeAndRefuseOthers) {
    Input& input = engine.system<Input>();
    EXPECT_TRUE(input.pushKey("back", true));
    EXPECT_TRUE(input.pushKey("space", true));
    EXPECT_TRUE(input.pushKey("up", true));
    EXPECT_FALSE(input.pushKey("tab", true));
    runFrames(1);
    EXPECT_TRUE(input.keyHeld(Key::Escape));
    EXPECT_TRUE(input.keyHeld(Key::Space));
    EXPECT_TRUE(input.keyHeld(Key::Up));
}

// Space, a trigger and A (with no focus to claim it) press the play field at
// its lower middle, not where the mouse last was; releasing lets go.
TEST_F(InputTest, KeyAndPadPressesAreVirtualPressesOnThePlayField) {
    Input& input = engine.system<Input>();
    input.setScreenSize(1000, 2000);
    input.pushPointerMove(10, 10);
    input.pushPadButton(engine::PadButton::RightTrigger, true);
    runFrames(1);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(input.pointerVirtual());
    // Half of the width of 1000, and 700 of the height of 2000, which is 35 percent up from the
    // bottom.
    EXPECT_EQ(input.pointerPosition(), Vec2(500, 700));
    // A second source held at once: the press lasts until both let go.
    input.pushKey("space", true);
    // Space went down before the trigger goes up, so the press has a holder at every moment and
    // must not end here.
    input.pushPadButton(engine::PadButton::RightTrigger, false);
    runFrames(1);
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FALSE(input.pointerReleased());
    // Space remains a key of its own: it reads as newly pressed even though the virtual press it
    // joins was already under way.
    EXPECT_TRUE(input.keyPressed(Key::Space));
    input.pushKey("space", false);
    runFrames(1);
    EXPECT_TRUE(input.pointerReleased());

    // A mouse press is not virtual, and a pad press waits while the mouse holds.
    input.pushPointerDown(1, 1);
    // No focus router is set in this test, so A is unclaimed and would press the play field if the
    // mouse were not holding it.
    input.pushPadButton(engine::PadButton::A, true);
    runFrames(1);
    EXPECT_FALSE(input.pointerVirtual());
    EXPECT_EQ(input.pointerPosition(), Vec2(1, 1));
}

TEST_F(InputTest, AClaimedByTheFocusIsEnterAndNotAPress) {
    Input& input = engine.system<Input>();
    bool claim = true;
    // The lambda reads the local by reference, so the test can change the focus's answer between
    // one push and the next.
    input.setFocusRouter([&] { return claim; });
    input.pushPadButton(engine::PadButton::A, true);
    runFrames(1);
    EXPECT_TRUE(input.keyPressed(Key::Enter));
    EXPECT_FALSE(input.pointerHeld());
    // The release goes where the press went, whatever the focus says by then.
    claim = false;
    input.pushPadButton(engine::PadButton::A, false);
    runFrames(1);
    EXPECT_TRUE(input.keyReleased(Key::Enter));
    EXPECT_FALSE(input.pointerReleased());
    // A trigger is never claimed.
    claim = true;
    input.pushPadButton(engine::PadButton::LeftTrigger, true);
    runFrames(1);
    // The router would say yes at this point, yet the trigger still presses the play field and
    // Enter stays up.
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_FALSE(input.keyHeld(Key::Enter));
}

struct PadCase {
    // Used only to label a failure, so unlike the names of the parameterized cases it may hold
    // spaces.
    const char* name;
    engine::PadButton button;
    Key key;
};

// These buttons act as keys alone, hence the check that the pointer is not held. Each button is
// let go before the next case, so no case starts with the key of another still down.
TEST_F(InputTest, PadButtonsAreTheBackPauseAndArrowKeys) {
    const PadCase cases[] = {
        {"B is back", engine::PadButton::B, Key::Escape},
        {"Start pauses", engine::PadButton::Start, Key::Pause},
        {"d-pad up", engine::PadButton::DpadUp, Key::Up},
        {"d-pad down", engine::PadButton::DpadDown, Key::Down},
        {"d-pad left", engine::PadButton::DpadLeft, Key::Left},
        {"d-pad right", engine::PadButton::DpadRight, Key::Right},
    };
    Input& input = engine.system<Input>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input.pushPadButton(c.button, true);
        runFrames(1);
        EXPECT_TRUE(input.keyPressed(c.key));
        EXPECT_FALSE(input.pointerHeld());
        input.pushPadButton(c.button, false);
        runFrames(1);
        EXPECT_TRUE(input.keyReleased(c.key));
    }
}

TEST_F(InputTest, TheStickHoldsAnArrowPastHalfwayUntilItIsBackNearTheMiddle) {
    Input& input = engine.system<Input>();
    struct Step {
        float x;
        bool right, left;
    };
    // Taking hold and letting go have different limits, so a stick resting near one of them does
    // not flicker. 0.4 is too little to press, 0.6 presses, 0.35 on the way back keeps the arrow
    // held and 0.2 lets go. The last two steps jump from one side to the other, where the old
    // arrow must be released in the same frame that presses the new one.
    const Step steps[] = {{0.4f, false, false}, {0.6f, true, false},  {0.35f, true, false},
                          {0.2f, false, false}, {-0.9f, false, true}, {0.9f, true, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.x);
        input.pushPadAxis(engine::PadAxis::LeftX, step.x);
        runFrames(1);
        EXPECT_EQ(input.keyHeld(Key::Right), step.right);
        EXPECT_EQ(input.keyHeld(Key::Left), step.left);
    }
    // Pulling the pad out lets go of what it held.
    input.pushPadAxis(engine::PadAxis::LeftY, -1.0f);
    input.pushPadConnected(true);
    runFrames(1);
    // A negative y on the stick means up, the opposite of pointer positions, whose y grows
    // upwards.
    EXPECT_TRUE(input.keyHeld(Key::Up));
    EXPECT_EQ(input.padsConnected(), 1);
    // Neither axis is moved back to the middle first, so the disconnect alone has to release both
    // Up and Right, which is still held from the last step's 0.9.
    input.pushPadConnected(false);
    runFrames(1);
    EXPECT_FALSE(input.keyHeld(Key::Up));
    EXPECT_FALSE(input.keyHeld(Key::Right));
    EXPECT_EQ(input.padsConnected(), 0);
}

TEST_F(InputTest, TapHandlerGetsEveryPressOnceAndAFailingOneIsLogged) {
    Input& input = engine.system<Input>();
    std::vector<Vec2> taps;
    // The handler is called from within the frame, not from the push, and is given the position of
    // the press.
    input.setTapHandler([&](Vec2 p) { taps.push_back(p); });
    input.pushPointerDown(5, 6);
    input.pushPointerUp();
    input.pushPointerDown(7, 8);
    // Both presses arrive before the first frame, and each must give its own call with its own
    // position. The second frame shows that a pointer still held does not tap again.
    runFrames(2);
    EXPECT_EQ(taps, (std::vector<Vec2>{{5, 6}, {7, 8}}));

    engine::LogCapture log;
    // Replaces the first handler. Its exception must not leave the frame: it is logged, and the
    // press itself still counts.
    input.setTapHandler([](Vec2) { throw std::runtime_error("collider lookup broke"); });
    // The pointer is still held from the press at (7, 8); without this release the next down would
    // be no press and the handler would not be called.
    input.pushPointerUp();
    input.pushPointerDown(1, 1);
    runFrames(1);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(log.contains("tap failed: collider lookup broke"));
}

// The desktop translator, driven with the fields of SDL's events.
class InputTranslatorTest : public EngineTest {
protected:
    // Declared before the translator because members are built in this order and the translator is
    // given this reference.
    Input& input = engine.system<Input>();
    SdlInputTranslator translator{input};
    using Phase = SdlInputTranslator::FingerPhase;
    // An id other than kTouchMouseId, so that events carrying it are taken as those of a real
    // mouse.
    static constexpr std::uint32_t kMouse = 0;

    // The window is 540 by 960 points and the output 1080 by 1920 pixels, so coordinates double
    // unless a test sets other sizes.
    void SetUp() override { translator.setSizes(540, 960, 1080, 1920); }
};

// SDL can send mouse events of its own for a touch, marked with a special mouse id. Counting both
// would give two taps for one touch, so the marked ones are refused whether they come before or
// after the finger's event. The return value tells whether an event was used.
TEST_F(InputTranslatorTest, MouseMadeUpFromATouchIsDroppedSoATouchCountsOnce) {
    std::vector<Vec2> taps;
    input.setTapHandler([&](Vec2 p) { taps.push_back(p); });
    EXPECT_FALSE(
        translator.mouseButton(SdlInputTranslator::kTouchMouseId, SdlInputTranslator::kLeftButton, true, 100, 100));
    EXPECT_TRUE(translator.finger(Phase::Down, 1, 7, 0.5f, 0.5f));
    EXPECT_FALSE(translator.mouseMotion(SdlInputTranslator::kTouchMouseId, 120, 100));
    runFrames(1);
    EXPECT_EQ(taps.size(), 1u);
    // Finger positions are fractions of the window, so the middle is 0.5 * 1080 = 540 and 0.5 *
    // 1920 = 960.
    EXPECT_EQ(input.pointerPosition(), Vec2(540, 960));

    EXPECT_FALSE(
        translator.mouseButton(SdlInputTranslator::kTouchMouseId, SdlInputTranslator::kLeftButton, false, 100, 100));
    runFrames(1);
    EXPECT_TRUE(input.pointerHeld()); // the made-up release did not end the touch
    translator.finger(Phase::Up, 1, 7, 0.5f, 0.5f);
    runFrames(1);
    EXPECT_TRUE(input.pointerReleased());
}

TEST_F(InputTranslatorTest, OnlyTheLeftButtonAndTheFirstFingerAreThePrimaryPointer) {
    EXPECT_FALSE(translator.mouseButton(kMouse, 3, true, 10, 10)); // right button
    runFrames(1);
    EXPECT_FALSE(input.pointerHeld());

    EXPECT_TRUE(translator.finger(Phase::Down, 1, 7, 0.1f, 0.1f));
    // Finger 7 is already the pointer, so finger 8 is ignored for its down, its move and its up;
    // otherwise the pointer would jump across the screen or be released too early.
    EXPECT_FALSE(translator.finger(Phase::Down, 1, 8, 0.9f, 0.9f));
    EXPECT_FALSE(translator.finger(Phase::Move, 1, 8, 0.8f, 0.8f));
    EXPECT_FALSE(translator.finger(Phase::Up, 1, 8, 0.8f, 0.8f));
    runFrames(1);
    EXPECT_TRUE(input.pointerHeld());
    // 0.1 * 1080 = 108, compared with a tolerance because 0.1f is not exact.
    EXPECT_NEAR(input.pointerPosition().x, 108, 1e-3);
    EXPECT_TRUE(translator.finger(Phase::Up, 1, 7, 0.2f, 0.1f));
    runFrames(1);
    EXPECT_TRUE(input.pointerReleased());
}

struct ScaleCase {
    const char* name;
    int windowW, windowH, outputW, outputH;
    int x, y;      // window points, origin top left
    Vec2 expected; // output pixels, origin bottom left
};

// Takes over the fixture's input and translator; the sizes its SetUp chose are replaced by those
// of each case.
class InputTranslatorScaleTest : public InputTranslatorTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(InputTranslatorScaleTest, WindowPointsBecomeBottomLeftOutputPixels) {
    const ScaleCase c = GetParam();
    translator.setSizes(c.windowW, c.windowH, c.outputW, c.outputH);
    // setSizes also hands the output size on to Input, so the two agree on the screen without a
    // separate setScreenSize call.
    EXPECT_EQ(input.screenWidth(), c.outputW);
    EXPECT_EQ(input.screenHeight(), c.outputH);
    translator.mouseButton(kMouse, SdlInputTranslator::kLeftButton, true, c.x, c.y);
    runFrames(1);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_NEAR(input.pointerPosition().x, c.expected.x, 1e-3);
    EXPECT_NEAR(input.pointerPosition().y, c.expected.y, 1e-3);
}

// In HiDpiDouble the scale is 2, so x is 100 * 2 = 200 and y, flipped first, is (960 - 60) * 2 =
// 1800. The corner cases show that the edges land exactly on 0 and on the full output size, with
// no half-pixel shift.
INSTANTIATE_TEST_SUITE_P(Screens, InputTranslatorScaleTest,
                         ::testing::Values(ScaleCase{"SameSize", 540, 960, 540, 960, 100, 60, {100, 900}},
                                           ScaleCase{"HiDpiDouble", 540, 960, 1080, 1920, 100, 60, {200, 1800}},
                                           ScaleCase{"TopLeftCorner", 540, 960, 1080, 1920, 0, 0, {0, 1920}},
                                           ScaleCase{"BottomRight", 540, 960, 1080, 1920, 540, 960, {1080, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTranslatorTest, SpaceEscapeAndBackMapToTheGameKeysRepeatsAndOthersDoNot) {
    EXPECT_TRUE(translator.key(SdlInputTranslator::kKeySpace, true, false));
    EXPECT_TRUE(translator.key(SdlInputTranslator::kKeyBack, true, false));
    // A key the game has no use for is refused, which leaves the caller free to treat it as
    // unhandled.
    EXPECT_FALSE(translator.key('a', true, false));
    runFrames(1);
    EXPECT_TRUE(input.keyPressed(Key::Space));
    EXPECT_TRUE(input.keyPressed(Key::Escape));

    // The last argument marks a repeat the system sends while a key is held down. It is not used,
    // so Space stays held without being pressed again.
    EXPECT_FALSE(translator.key(SdlInputTranslator::kKeySpace, true, true)); // auto-repeat
    translator.key(SdlInputTranslator::kKeyBack, false, false);
    runFrames(1);
    EXPECT_FALSE(input.keyPressed(Key::Space));
    EXPECT_TRUE(input.keyHeld(Key::Space));
    EXPECT_TRUE(input.keyReleased(Key::Escape));

    // Escape and back share one game key. Back was released above, so this down counts as a new
    // press.
    translator.key(SdlInputTranslator::kKeyEscape, true, false);
    runFrames(1);
    EXPECT_TRUE(input.keyPressed(Key::Escape));
}

TEST_F(InputTranslatorTest, LosingFocusLetsGoOfWhatIsHeld) {
    translator.mouseButton(kMouse, SdlInputTranslator::kLeftButton, true, 10, 10);
    translator.key(SdlInputTranslator::kKeySpace, true, false);
    runFrames(1);
    // No mouse or key release is sent here, since a window without focus may never receive one;
    // this call alone has to end both, or they would stay held.
    translator.focusLost();
    runFrames(1);
    EXPECT_TRUE(input.pointerReleased());
    EXPECT_TRUE(input.keyReleased(Key::Space));
    // A finger can become the primary pointer again afterwards.
    EXPECT_TRUE(translator.finger(Phase::Down, 2, 1, 0.5f, 0.5f));
}

} // namespace
