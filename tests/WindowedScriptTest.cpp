// An input script played in a window, beside the real mouse, touches and keys:
// who holds the pointer when both press, the window keeping a real press off a
// scripted one (SDL's dummy video driver stands in for a display), and whole
// windowed runs of a stage that press at the scripted time.

#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ProcessRunner.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/app/WindowedDriver.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

namespace {

using engine::ScriptEvent;
using engine::ScriptPlayer;

std::vector<ScriptEvent> script(const char* text) {
    auto parsed = engine::InputScript::parseText(text, "test.input");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.events;
}

class ScriptPlayerTest : public testsupport::EngineTest {};

struct HolderCase {
    const char* name;
    const char* realHeld; // whether the real pointer is held at each second, 'x' held
    const char* reached;  // the script's events that reach the game, by the script's own words
    const char* holding;  // whether the script holds the pointer after each second
};

// One event a second: down, move, up, down, up.
TEST_F(ScriptPlayerTest, ThePointerHasOneHolderAtATime) {
    const HolderCase cases[] = {
        {"the real pointer never pressed", ".....", "down move up down up", "xx.x."},
        {"the real pointer held all along", "xxxxx", "", "....."},
        {"a real press while the script holds is kept off", ".xx..", "down move up down up", "xx.x."},
        {"a real press let go before the script's move", "x....", "move up down up", "...x."},
        {"the script's second press comes while the real one holds", "...xx", "down move up", "xx..."},
    };
    for (const HolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptPlayer player(engine);
        std::string reached;
        player.setEventSink([&](const ScriptEvent& e) {
            reached += (reached.empty() ? "" : " ") + std::string(engine::InputScript::kindName(e.kind));
        });
        bool realHeld = false;
        player.setRealPointerHeld([&] { return realHeld; });
        player.setScript(script("0 down 0.5 0.5\n1 move 0.6 0.5\n2 up\n3 down 0.2 0.2\n4 up\n"));
        std::string holding;
        for (int second = 0; second < 5; ++second) {
            realHeld = c.realHeld[second] == 'x';
            ASSERT_TRUE(player.feed(engine::secondsToTicks(second)));
            holding += player.pointerHeld() ? 'x' : '.';
        }
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(holding, c.holding);
        EXPECT_TRUE(player.finished());
    }
}

TEST_F(ScriptPlayerTest, ATapNamingNoShownControlStopsTheScriptUnlessTheRealPointerHoldsIt) {
    bool realHeld = true;
    ScriptPlayer player(engine);
    player.setScriptName("stage.input");
    int sent = 0;
    player.setEventSink([&](const ScriptEvent&) { ++sent; });
    player.setRealPointerHeld([&] { return realHeld; });
    player.setScript(script("0 tap Pause\n1 tap Pause\n2 key-down space\n"));
    EXPECT_TRUE(player.feed(0)) << "a tap while the real pointer is held is dropped, not looked for";
    realHeld = false;
    EXPECT_FALSE(player.feed(engine::secondsToTicks(1)));
    EXPECT_EQ(player.error().rfind("stage.input:2: no shown, enabled control named 'Pause'", 0), 0u) << player.error();
    EXPECT_TRUE(player.feed(engine::secondsToTicks(3)));
    EXPECT_EQ(sent, 0) << "nothing after the failed tap is played";
    EXPECT_TRUE(player.finished());
}

// A scripted press held in a window: a real click neither moves nor lets go of it,
// and once the script lets go the mouse presses again.
class WindowedScriptTest : public testsupport::EngineTest {
protected:
    void SetUp() override { SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy"); }

    // The left mouse button, pressed or let go at a point of the window.
    static void mouse(SDL_Window* window, Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        const Uint8 state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button = {type, 0, SDL_GetWindowID(window), 0, SDL_BUTTON_LEFT, state, 1, 0, x, y};
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowedScriptTest, ARealClickLeavesAScriptedPressAlone) {
    engine::WindowedDriver::Settings settings;
    settings.width = 540;
    settings.height = 960;
    engine::WindowedDriver driver(engine, settings);
    std::string error;
    ASSERT_TRUE(driver.open(error)) << error;
    const engine::Input& input = engine.system<engine::Input>();
    driver.setScript(script("0 down 0.5 0.5\n"), "test.input");
    driver.run(1); // one frame
    ASSERT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), engine::Vec2(270, 480));

    mouse(driver.window(), SDL_MOUSEBUTTONDOWN, 10, 10);
    mouse(driver.window(), SDL_MOUSEBUTTONUP, 10, 10);
    driver.run(1);
    EXPECT_TRUE(input.pointerHeld()) << "the real click's release let go of the script's press";
    EXPECT_EQ(input.pointerPosition(), engine::Vec2(270, 480));

    driver.setScript(script("0 up\n"), "test.input");
    driver.run(1);
    EXPECT_FALSE(input.pointerHeld());
    mouse(driver.window(), SDL_MOUSEBUTTONDOWN, 10, 10);
    driver.run(1);
    EXPECT_TRUE(input.pointerHeld()) << "the mouse presses again once the script has let go";
    EXPECT_EQ(input.pointerPosition(), engine::Vec2(10, 950));
}

struct RunCase {
    const char* name;
    const char* script;
    int exitCode;
    std::vector<const char*> said; // on the terminal
    bool flips;                    // the flipper sounds, at or after 2 s
};

class WindowedScriptRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(WindowedScriptRunTest, AWindowedStagePlaysItsScript) {
    const RunCase& c = GetParam();
    testsupport::TempFolder tmp;
    testsupport::writeFile(tmp.file("stage.input"), c.script);
    const std::vector<std::string> env{"SDL_VIDEODRIVER=dummy", "HOME=" + tmp.path()};
    auto r = testsupport::runProcess({SUNNYSIDE_BINARY, "--windowed", "--mute", "--offline", "--data-dir",
                                      tmp.file("data"), "--stage", "12", "--input", tmp.file("stage.input"),
                                      "--seconds", "2.6", "--trace", tmp.file("trace")},
                                     env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const char* words : c.said) EXPECT_NE(r.err.find(words), std::string::npos) << words << "\n" << r.err;
    if (c.exitCode != 0) return;
    std::istringstream trace(testsupport::readFile(tmp.file("trace")));
    std::vector<double> flips;
    for (std::string line; std::getline(trace, line);) {
        if (line.find("\"Audio/SFX/flip\"") == std::string::npos) continue;
        flips.push_back(std::stod(line.substr(line.find("\"t\":") + 4)));
    }
    if (!c.flips) {
        EXPECT_TRUE(flips.empty());
        return;
    }
    ASSERT_EQ(flips.size(), 1u);
    EXPECT_GE(flips[0], 2.0);
}

// The presses come late enough that a slow machine's long first frames have started the stage.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowedScriptRunTest,
    ::testing::Values(RunCase{"Presses", "2.0 down 0.50 0.30\n2.1 up\n", 0, {"Playing the input script"}, true},
                      RunCase{
                          "BadLine", "0.75 down 2 0.30\n", 2, {"stage.input:1: X must be a number from 0 to 1"}, false},
                      RunCase{"TapOnNothing",
                              "1.0 tap NoSuchButton\n2.0 down 0.50 0.30\n2.1 up\n",
                              0,
                              {"stage.input:1: no shown, enabled control named 'NoSuchButton'",
                               "the rest of the script is not played"},
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
