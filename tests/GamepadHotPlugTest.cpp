#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputTranslator.h"
#include "support/VirtualGamepad.h"

namespace {

using engine::Input;
using engine::Key;
using engine::VirtualGamepad;

class GamepadHotPlugTest : public testsupport::EngineTest {
protected:
    // What SDL has reported reaches Input, which the next frame samples.
    void step(engine::SdlInputTranslator& translator) {
        VirtualGamepad::pumpInto(translator);
        runFrames(1);
    }
};

// A pad plugged in during the run is opened and played through SDL's own
// events; pulling it out lets go of what it held.
TEST_F(GamepadHotPlugTest, APadPluggedInMidRunIsPlayedAndPullingItOutLetsGo) {
    Input& input = engine.system<Input>();
    engine::SdlInputTranslator translator(input);
    auto pad = std::make_unique<VirtualGamepad>();
    ASSERT_TRUE(pad->attached()) << pad->error();
    step(translator);
    EXPECT_EQ(input.padsConnected(), 1);

    struct Press {
        const char* name;
        int button;
        Key key;
    };
    for (const Press& p : {Press{"B is back", VirtualGamepad::kButtonB, Key::Escape},
                           Press{"Start pauses", VirtualGamepad::kButtonStart, Key::Pause},
                           Press{"d-pad up", VirtualGamepad::kButtonDpadUp, Key::Up}}) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(pad->setButton(p.button, true));
        step(translator);
        EXPECT_TRUE(input.keyPressed(p.key));
        ASSERT_TRUE(pad->setButton(p.button, false));
        step(translator);
        EXPECT_TRUE(input.keyReleased(p.key));
    }

    // The trigger presses the play field; the stick holds an arrow.
    ASSERT_TRUE(pad->setAxis(VirtualGamepad::kAxisTriggerRight, 30000));
    ASSERT_TRUE(pad->setAxis(VirtualGamepad::kAxisLeftY, 30000));
    step(translator);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(input.pointerVirtual());
    EXPECT_TRUE(input.keyHeld(Key::Down));

    pad->detach();
    step(translator);
    EXPECT_EQ(input.padsConnected(), 0);
    EXPECT_TRUE(input.pointerReleased());
    EXPECT_TRUE(input.keyReleased(Key::Down));

    // Plugged in again, it plays again.
    VirtualGamepad again;
    ASSERT_TRUE(again.attached()) << again.error();
    step(translator);
    EXPECT_EQ(input.padsConnected(), 1);
    ASSERT_TRUE(again.setButton(VirtualGamepad::kButtonA, true));
    step(translator);
    EXPECT_TRUE(input.pointerPressed());
}

} // namespace
