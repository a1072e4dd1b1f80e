#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessRunner.h"

using namespace testsupport;

namespace {

// The game as shipped, played through its screens by a gamepad or the keyboard
// alone: not one mouse or touch line in the scripts.
struct Played {
    std::vector<std::string> states; // ui_state after the menu first shows
    std::vector<std::string> focus;  // focused control names, in order
    bool quit = false;
    std::string error;
};

Played play(const std::string& script, double seconds) {
    Played p;
    TempFolder tmp;
    writeFile(tmp.file("in.txt"), script);
    const std::string trace = tmp.file("trace.jsonl");
    auto r = runProcess({SUNNYSIDE_BINARY, "--headless", "--seconds", std::to_string(seconds), "--seed", "1", "--now",
                         "2026-12-24 12:00", "--data-dir", tmp.file("data"), "--input", tmp.file("in.txt"), "--trace",
                         trace});
    if (r.exitCode != 0) {
        p.error = r.err;
        return p;
    }
    bool menuSeen = false;
    for (const auto& line : readTrace(trace)) {
        const std::string kind = line.value("kind", "");
        if (kind == "ui_state") {
            if (line["state"] == "MENU") menuSeen = true;
            if (menuSeen) p.states.push_back(line["state"]);
        } else if (kind == "focus") {
            p.focus.push_back(line["control"]);
        } else if (kind == "quit") {
            p.quit = true;
        }
    }
    return p;
}

const std::vector<std::string> kRoute = {"MENU", "INGAME", "PAUSE", "INGAME", "PAUSE", "MENU", "LEAVE", "MENU"};

// Both scripts take the same route with the same focus moves: the ring comes up
// on the pause card's resume button (nearest the middle), moves down past
// restart to the menu button and presses it; on the leave screen it comes up on
// Back, goes over to Exit and back, and presses Back. The ring leaves with the pause card and with the leave screen.
struct Route {
    const char* name;
    std::string script;
};

TEST(FocusNavigationTest, AGamepadOrTheKeyboardAlonePlaysPausesResumesAndVisitsTheMenuAndTheLeaveScreen) {
    const Route routes[] = {
        {"gamepad", "5.9 pad-added\n"
                    // No ring yet: A is the press on the play field, held to drop the egg.
                    "6.4 pad-down a\n7.0 pad-up a\n"
                    // Start pauses and resumes, then pauses again.
                    "7.5 pad-down start\n7.6 pad-up start\n"
                    "8.0 pad-down start\n8.1 pad-up start\n"
                    "8.4 pad-down start\n8.5 pad-up start\n"
                    // The stick brings the ring up, the d-pad moves it, A presses the focused button.
                    "9.0 pad-axis left-y 1\n9.1 pad-axis left-y 0\n"
                    "9.5 pad-down dpad-down\n9.6 pad-up dpad-down\n"
                    "9.75 pad-down dpad-down\n9.85 pad-up dpad-down\n"
                    "10.0 pad-down a\n10.1 pad-up a\n"
                    // Start on the menu is not a pause.
                    "11.5 pad-down start\n11.6 pad-up start\n"
                    // B on the menu asks before leaving.
                    "12.0 pad-down b\n12.1 pad-up b\n"
                    "12.5 pad-down dpad-left\n12.6 pad-up dpad-left\n"
                    "12.8 pad-axis left-x 0.9\n12.9 pad-axis left-x 0.1\n"
                    "13.0 pad-down dpad-left\n13.1 pad-up dpad-left\n"
                    "13.5 pad-down a\n13.6 pad-up a\n"},
        {"keyboard", "6.4 key-down space\n7.0 key-up space\n"
                     "7.5 key-down escape\n7.6 key-up escape\n"
                     "8.0 key-down escape\n8.1 key-up escape\n"
                     "8.4 key-down escape\n8.5 key-up escape\n"
                     "9.0 key-down down\n9.1 key-up down\n"
                     "9.5 key-down down\n9.6 key-up down\n"
                     "9.75 key-down down\n9.85 key-up down\n"
                     "10.0 key-down enter\n10.1 key-up enter\n"
                     "12.0 key-down escape\n12.1 key-up escape\n"
                     "12.5 key-down left\n12.6 key-up left\n"
                     "12.8 key-down right\n12.9 key-up right\n"
                     "13.0 key-down left\n13.1 key-up left\n"
                     "13.5 key-down enter\n13.6 key-up enter\n"},
    };
    const std::vector<std::string> focus = {"Resume", "Restart", "Menu", "", "Back", "Exit", "Back", ""};
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const Played p = play(route.script, 15);
        ASSERT_TRUE(p.error.empty()) << p.error;
        EXPECT_EQ(p.states, kRoute);
        EXPECT_EQ(p.focus, focus);
        EXPECT_FALSE(p.quit);
    }
}

} // namespace
