// The screens played through the real game, headless, and checked in its trace:
// the back key and the buttons of the menu, pause and leave screens, the stored
// switches across launches, the rewarded helps and the loading bar.
//
// Scripts are written relative to the moment the menu first comes up, which a
// short probe run measures, so that a longer start-up chain does not move them.

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProcessRunner.h"

using namespace testsupport;
using nlohmann::json;

namespace {

// The macro has to come from the build, and it must expand to something a std::string can be built
// from. The value goes in as the first element of the argument list in run(), so the probe and the
// tests launch the same executable.
const std::string kGame = SUNNYSIDE_BINARY;

// Where the controls sit, in viewport units (0..1, y up) of the default 9:16 screen.
struct Point {
    double x, y;
};
// Serves two purposes: the held press that drops the egg, and the short taps that work the
// flippers once play has begun. Coordinates here carry at most three decimals, which matches the
// %.3f in script(), so no precision is lost on the way to the input file.
constexpr Point kPlayField{0.5, 0.3};
constexpr Point kPauseButton{0.083, 0.953};
constexpr Point kResumeButton{0.5, 0.521};
constexpr Point kRestartButton{0.5, 0.432};
constexpr Point kMenuButton{0.5, 0.344};
// The sound switch on the pause card, which sits elsewhere than kSoundSwitch on the menu. A test
// has to tap the one belonging to the screen that is up at that moment.
constexpr Point kPauseSoundSwitch{0.678, 0.234};
constexpr Point kStayButton{0.322, 0.417};
constexpr Point kExitButton{0.678, 0.417};
constexpr Point kSoundSwitch{0.154, 0.966};
constexpr Point kVibrateSwitch{0.919, 0.966};
constexpr Point kPlayButton{0.5, 0.908};
constexpr Point kGiantEggButton{0.860, 0.933};

// One thing the player does, `at` seconds after the menu first shows.
struct Step {
    double at;
    enum Kind { Tap, Hold, Back } kind;
    // Stays at its zero default for Back, where script() writes a key event and never reads it.
    Point where{};
};

Step tap(double at, Point p) { return {at, Step::Tap, p}; }
Step back(double at) { return {at, Step::Back, {}}; }
// Holds a press on the play field long enough for the waiting hand to drop the egg.
Step drop(double at) { return {at, Step::Hold, kPlayField}; }

// What one launch left behind: its parsed trace, exit code and error output. The queries below
// scan the trace in file order, so "first" and "last" mean first and last written.
struct GameRun {
    std::vector<json> lines;
    // Stays at -1 until run() stores the real code, so a default-built GameRun cannot pass the
    // tests' check for 0.
    int exitCode = -1;
    std::string err;

    // Hands out pointers into `lines`, so the result is valid while this GameRun lives and `lines`
    // is not changed. Every trace line must carry "kind": operator[] on a const json requires the
    // key to exist.
    std::vector<const json*> of(const std::string& kind) const {
        std::vector<const json*> out;
        for (const json& l : lines) {
            if (l["kind"] == kind) out.push_back(&l);
        }
        return out;
    }
    // Gives the trace time of the first MENU state, or nullopt if the menu never came up. Callers
    // must tell that apart from a menu at time 0.
    std::optional<double> firstMenu() const {
        for (const json* l : of("ui_state")) {
            if ((*l)["state"] == "MENU") return (*l)["t"].get<double>();
        }
        return std::nullopt;
    }
    // The states entered after the first menu.
    std::vector<std::string> statesAfterMenu() const {
        std::vector<std::string> out;
        bool seenMenu = false;
        for (const json* l : of("ui_state")) {
            // The push comes before the flag is set, so the first MENU is left out while later
            // ones are kept. For example, MENU, LEAVE, MENU gives LEAVE, MENU. Swapping these two
            // lines would put the first MENU into each expected list.
            if (seenMenu) out.push_back((*l)["state"]);
            if ((*l)["state"] == "MENU") seenMenu = true;
        }
        return out;
    }
    // A later write overrides an earlier one. nullopt means the key was not written in this run,
    // which differs from a stored "0"; tests use EXPECT_FALSE on the optional itself to check that
    // nothing was written.
    std::optional<std::string> lastSetting(const std::string& key) const {
        std::optional<std::string> value;
        for (const json* l : of("setting")) {
            if ((*l)["key"] == key) value = (*l)["value"].get<std::string>();
        }
        return value;
    }
    // Events of one analytics service ("game_analytics" for design events, "social" for app events).
    int analytics(const std::string& service, const std::string& name) const {
        int n = 0;
        // Both fields must match exactly. The same action can be logged under a spaced name for
        // one service and a joined name for the other, so the service has to go with its own
        // spelling.
        for (const json* l : of("analytics")) n += ((*l)["service"] == service && (*l)["name"] == name) ? 1 : 0;
        return n;
    }
};

// Expects one JSON object per line. json::parse throws on a blank or cut-off line, which
// GoogleTest reports as a failure of the running test.
std::vector<json> readTrace(const std::string& path) {
    std::vector<json> lines;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) lines.push_back(json::parse(line));
    return lines;
}

// Launches the game and turns player steps into timed input. GoogleTest builds a new fixture for
// each test, so the folder object and the run counter start anew, while the measured menu time is
// static and shared by the tests in one process.
class ScreenRunTest : public ::testing::Test {
protected:
    TempFolder tmp;

    // Launches the game once, waits for the result and reads back its trace. Passing the same
    // dataDir again lets a later launch see what an earlier one stored; a new name gives a first
    // launch. The trace is read even after a non-zero exit, so tests check exitCode before they
    // judge the lines.
    GameRun run(const std::string& dataDir, double seconds, const std::string& script = "",
                std::vector<std::string> extra = {}) {
        // The counter goes into both names so that a second launch in the same test, or the menu
        // probe, does not write over an earlier trace or script.
        const std::string trace = tmp.file("trace-" + std::to_string(runs_) + ".jsonl");
        const std::string input = tmp.file("input-" + std::to_string(runs_) + ".txt");
        ++runs_;
        // Seed and clock are fixed so that launches are comparable: a menu time measured in the
        // probe is reused to place input in other runs.
        std::vector<std::string> args{kGame,        "--headless", "--seconds", std::to_string(seconds),
                                      "--data-dir", dataDir,      "--trace",   trace,
                                      "--seed",     "3",          "--now",     "2024-03-05 10:00"};
        // With an empty script neither the file nor the --input option is produced, so the game
        // runs untouched.
        if (!script.empty()) {
            writeFile(input, script);
            args.insert(args.end(), {"--input", input});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessResult r = runProcess(args);
        GameRun out;
        out.exitCode = r.exitCode;
        out.err = r.err;
        out.lines = readTrace(trace);
        return out;
    }

    // When the menu first shows on a fresh launch (measured once).
    double menuTime() {
        // Static, so one successful probe serves later tests too. A failed probe leaves it empty,
        // and the next call launches the probe again.
        static std::optional<double> measured;
        if (!measured) {
            // Uses a data folder of its own, so the probe cannot leave settings in a folder under
            // test. It runs to its end before the test's own launch, because callers evaluate
            // their times and scripts as arguments of run().
            GameRun probe = run(tmp.file("probe"), 20);
            measured = probe.firstMenu();
        }
        // ADD_FAILURE does not stop the test. The 0.0 returned below lets the caller go on with
        // times that mean little, so this message is the one to look at first.
        if (!measured) ADD_FAILURE() << "the menu never came up";
        return measured.value_or(0.0);
    }

    // The input script for `steps`, with the cover gone before the first of them.
    std::string script(const std::vector<Step>& steps) {
        // The extra second lets the cover clear, and secondsAfterMenu() must add the same amount,
        // or expected times drift from the input. With a menu at 3.0, a tap at 0.5 is written as
        // 4.500 down and 4.550 up.
        const double menu = menuTime() + 1.0;
        std::string out;
        char line[96];
        // Lines are written in the order of the steps, without sorting. A tap lasts 0.05 s and a
        // hold 0.6 s, so a step following a drop at 0.5 should start after 1.1 to keep the two
        // presses apart.
        for (const Step& s : steps) {
            const double t = menu + s.at;
            switch (s.kind) {
                case Step::Tap:
                    std::snprintf(line, sizeof line, "%.3f down %.3f %.3f\n%.3f up\n", t, s.where.x, s.where.y,
                                  t + 0.05);
                    break;
                case Step::Hold:
                    std::snprintf(line, sizeof line, "%.3f down %.3f %.3f\n%.3f up\n", t, s.where.x, s.where.y,
                                  t + 0.6);
                    break;
                case Step::Back:
                    std::snprintf(line, sizeof line, "%.3f key-down escape\n%.3f key-up escape\n", t, t + 0.05);
                    break;
            }
            out += line;
        }
        return out;
    }
    // Turns a step's `at` into trace time, on the same clock as script(). It is used both for run
    // lengths and for the moments at which tests expect events.
    double secondsAfterMenu(double s) { return menuTime() + 1.0 + s; }

private:
    int runs_ = 0;
};

TEST_F(ScreenRunTest, BackKeyAndScreenButtonsMoveBetweenTheScreens) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> states; // entered after the first menu
        bool quits;
    };
    // The stay tap at 1.65 and the second back at 1.65 fall 0.1 s after the exit button's release
    // at 1.55, inside its 0.3 s wait. Moved past 1.85 they would come after the game has closed
    // and test nothing.
    const Case cases[] = {
        {"back on the menu asks to leave, back again returns", {back(0.5), back(1.5)}, {"LEAVE", "MENU"}, false},
        {"the leave screen's stay button returns", {back(0.5), tap(1.5, kStayButton)}, {"LEAVE", "MENU"}, false},
        {"back in play pauses, back again resumes",
         {drop(0.5), back(2.0), back(3.0)},
         {"INGAME", "PAUSE", "INGAME"},
         false},
        {"pause button, then resume",
         {drop(0.5), tap(2.0, kPauseButton), tap(3.0, kResumeButton)},
         {"INGAME", "PAUSE", "INGAME"},
         false},
        {"pause button, then back to the menu under the cover",
         {drop(0.5), tap(2.0, kPauseButton), tap(3.0, kMenuButton)},
         {"INGAME", "PAUSE", "MENU"},
         false},
        {"pause button, then restart straight into play",
         {drop(0.5), tap(2.0, kPauseButton), tap(3.0, kRestartButton)},
         {"INGAME", "PAUSE", "INGAME"},
         false},
        {"exit closes the game", {back(0.5), tap(1.5, kExitButton)}, {"LEAVE"}, true},
        {"after exit the stay button is ignored",
         {back(0.5), tap(1.5, kExitButton), tap(1.65, kStayButton)},
         {"LEAVE"},
         true},
        {"the back key within the exit's wait cancels it",
         {back(0.5), tap(1.5, kExitButton), back(1.65)},
         {"LEAVE", "MENU"},
         false},
        {"after a cancelled exit the leave screen starts fresh",
         {back(0.5), tap(1.5, kExitButton), back(1.65), back(2.5), tap(3.5, kStayButton)},
         {"LEAVE", "MENU", "LEAVE", "MENU"},
         false},
    };
    // Iterates by reference because the data folder's name comes from &c - cases, the index in the
    // array; a copy would break that arithmetic. An ASSERT failing in one case leaves the whole
    // test, so later cases are not run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r =
            run(tmp.file(std::string("data-") + std::to_string(&c - cases)), secondsAfterMenu(5.0), script(c.steps));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A case expected to end in INGAME may show INGAME, PAUSE, INGAME, PAUSE; the last entry
        // is dropped before comparing. The check reads c.states.back(), so a case needs at least
        // one expected state.
        std::vector<std::string> states = r.statesAfterMenu();
        // A run that goes on to its end is paused as it leaves (the app goes to the background).
        if (!c.quits && !states.empty() && states.back() == "PAUSE" && c.states.back() != "PAUSE") states.pop_back();
        EXPECT_EQ(states, c.states);
        const auto quits = r.of("quit");
        EXPECT_EQ(quits.size(), c.quits ? 1u : 0u);
        if (c.quits && !quits.empty()) {
            // Each quitting case taps exit at 1.5, which is why the time is fixed here. A new case
            // with another exit time would need it taken from the steps.
            const double pressed = secondsAfterMenu(1.5);
            // Measured from the press, the quit is due at about 0.35 s: 0.05 s until the release
            // plus the 0.3 s wait. The tolerance of 0.1 takes in that release and the frame step.
            EXPECT_NEAR((*quits[0])["t"].get<double>(), pressed + 0.3, 0.1) << "the game closes 0.3 s after exit";
            // The run was asked to last until 5.0, so a last trace line before 4.0 shows that the
            // quit ended it early.
            EXPECT_LT(r.lines.back()["t"].get<double>(), secondsAfterMenu(4.0)) << "the run ends with the quit";
        }
    }
}

TEST_F(ScreenRunTest, BackToTheMenuFromPauseStartsANewSessionUnderTheCover) {
    GameRun r = run(tmp.file("data"), secondsAfterMenu(5.0),
                    script({drop(0.5), tap(2.0, kPauseButton), tap(3.0, kMenuButton)}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const double pressed = secondsAfterMenu(3.0);
    std::optional<double> menu, stageStart;
    // The time filter skips the menu of the launch, and !menu keeps the first match after the
    // press. The loop below does the same for the stage that was already started before play.
    for (const json* l : r.of("ui_state")) {
        if ((*l)["t"].get<double>() > pressed && (*l)["state"] == "MENU" && !menu) menu = (*l)["t"].get<double>();
    }
    for (const json* l : r.of("stage_start")) {
        if ((*l)["t"].get<double>() > pressed && !stageStart) stageStart = (*l)["t"].get<double>();
    }
    // Guards the dereferences below: reading an empty optional is undefined, so the test must stop
    // here if either event is missing.
    ASSERT_TRUE(menu && stageStart);
    const double clicked = pressed + 0.05; // a button acts on its release
    // With the tap at 3.0, the click is at 3.05 and the menu is due at about 3.95, well inside a
    // run that lasts until 5.0.
    EXPECT_NEAR(*menu - clicked, 0.9, 0.05);
    // Equality holds because both lines carry the time of the same step; a start even one frame
    // later would fail.
    EXPECT_DOUBLE_EQ(*stageStart, *menu) << "the session starts in the step that shows the menu";
}

TEST_F(ScreenRunTest, TheBackKeyClicksLikeTheButtonItStandsFor) {
    struct Case {
        const char* name;
        std::vector<Step> steps; // the last one is the back key
        const char* sound;       // heard with it, as with the button
    };
    const Case cases[] = {
        {"in play: the pause button's sound", {drop(0.5), back(2.0)}, "Audio/SFX/pause"},
        {"on the pause card: the resume button's click", {drop(0.5), back(2.0), back(3.0)}, "Audio/SFX/click"},
        {"on the leave screen: the stay button's click", {back(0.5), back(1.5)}, "Audio/SFX/click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r =
            run(tmp.file(std::string("back-") + std::to_string(&c - cases)), secondsAfterMenu(4.0), script(c.steps));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Taken from the last step, so the back key must stay last in each case. Earlier steps lie
        // at least a second before it, so their sounds and vibrations fall outside the window.
        const double pressed = secondsAfterMenu(c.steps.back().at);
        int heard = 0, buzzed = 0;
        for (const json* l : r.of("sound")) {
            const double t = (*l)["t"].get<double>();
            // The window is half open, from the key press up to 0.1 s after it. Comparing the clip
            // keeps other game sounds out of the count.
            heard += (t >= pressed && t < pressed + 0.1 && (*l)["clip"] == c.sound) ? 1 : 0;
        }
        for (const json* l : r.of("vibrate")) {
            const double t = (*l)["t"].get<double>();
            buzzed += (t >= pressed && t < pressed + 0.1 && (*l)["ms"] == 50) ? 1 : 0;
        }
        // Exactly one, not at least one: a key press handled twice would give two clicks and must
        // fail.
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(buzzed, 1);
    }
}

TEST_F(ScreenRunTest, ThePauseCardRestartsTheStageAndSwitchesTheSound) {
    GameRun r = run(tmp.file("data"), secondsAfterMenu(6.0),
                    script({drop(0.5), tap(2.0, kPauseButton), tap(2.5, kPauseSoundSwitch), tap(3.0, kRestartButton)}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // "0" is the value for sound switched off, despite the key's name; the table in the settings
    // test below uses it the same way. A fresh launch starts with sound on, so one tap stores "0"
    // under both keys.
    EXPECT_EQ(r.lastSetting("MuteSFX"), "0") << "the pause card's switch is the menu's";
    EXPECT_EQ(r.lastSetting("MuteBGM"), "0");
    const double clicked = secondsAfterMenu(3.0) + 0.05;
    std::optional<double> restarted, ingame;
    for (const json* l : r.of("stage_start")) {
        // Strictly after the click, so the stage start from before the pause is not taken for the
        // restart.
        if ((*l)["t"].get<double>() > clicked && !restarted) {
            restarted = (*l)["t"].get<double>();
            EXPECT_EQ((*l)["stage"], 1);
        }
    }
    for (const json* l : r.of("ui_state")) {
        if ((*l)["t"].get<double>() > clicked && (*l)["state"] == "INGAME" && !ingame) ingame = (*l)["t"].get<double>();
    }
    // Stops before the dereferences if the restart or the return to play never came.
    ASSERT_TRUE(restarted && ingame);
    EXPECT_NEAR(*restarted - clicked, 0.9, 0.05) << "under the cover, as going to the menu";
    EXPECT_DOUBLE_EQ(*ingame, *restarted) << "and straight back into play";
}

TEST_F(ScreenRunTest, ThePlayButtonsCoverEndsInPlayWithTheHandWaiting) {
    const std::string data = tmp.file("data");
    // Only the play button, then nothing for a while: the cover alone brings play.
    GameRun r = run(data, secondsAfterMenu(4.0), script({tap(0.5, kPlayButton)}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const double clicked = secondsAfterMenu(0.5) + 0.05; // a button acts on its release
    std::vector<std::string> states = r.statesAfterMenu();
    if (!states.empty() && states.back() == "PAUSE") states.pop_back(); // the run's end sends the app away
    EXPECT_EQ(states, std::vector<std::string>{"INGAME"});
    std::optional<double> ingame, stageStart;
    for (const json* l : r.of("ui_state")) {
        if ((*l)["state"] == "INGAME" && !ingame) ingame = (*l)["t"].get<double>();
    }
    // Filtered by the click, since a session may already have been started behind the menu; the
    // first start after it belongs to the play button.
    for (const json* l : r.of("stage_start")) {
        if ((*l)["t"].get<double>() > clicked && !stageStart) {
            stageStart = (*l)["t"].get<double>();
            EXPECT_EQ((*l)["stage"], 1) << "the stored stage";
        }
    }
    ASSERT_TRUE(ingame && stageStart);
    EXPECT_NEAR(*ingame - clicked, 0.9, 0.05) << "play comes when the cover has started the session";
    EXPECT_DOUBLE_EQ(*stageStart, *ingame);
    EXPECT_EQ(r.analytics("social", "CompleteStart"), 0) << "the hand waits: no egg without a press";

    // The hand waits for the press that drops the egg.
    GameRun played = run(tmp.file("data-drop"), secondsAfterMenu(5.0), script({tap(0.5, kPlayButton), drop(2.5)}));
    // Launched with its own data folder, so nothing stored by the run above carries over. The drop
    // at 2.5 comes about a second after the cover has ended in play.
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(played.analytics("social", "CompleteStart"), 1);
}

TEST_F(ScreenRunTest, SwitchesAreStoredAndAppliedOnTheNextLaunch) {
    // One folder for the three launches on purpose: each launch starts from what the one before it
    // stored.
    const std::string data = tmp.file("data");
    struct Launch {
        const char* name;
        bool soundOnAtStart, vibrationOnAtStart; // what the stored settings say
        bool flipBoth;                           // the player turns both switches over
        const char* storedAfter;                 // "MuteSFX", "MuteBGM" and "VibrateEnable" after the run
    };
    // The order matters, as each row's start values are the result of the row above. Moving a row,
    // or giving each its own folder, breaks the chain.
    const Launch launches[] = {
        {"first launch: both on, the player turns both off", true, true, true, "0"},
        {"second launch: both off from the settings, turned on again", false, false, true, "1"},
        {"third launch: both on from the settings, untouched", true, true, false, "1"},
    };
    for (const Launch& l : launches) {
        SCOPED_TRACE(l.name);
        // The switches are tried on the menu; the play button after them, whose
        // cover ends in play.
        std::vector<Step> steps;
        if (l.flipBoth) steps = {tap(0.5, kSoundSwitch), tap(1.0, kVibrateSwitch)};
        // Comes at 2.0, after both switch taps, so that its click and vibration show the new
        // settings and not the stored ones.
        steps.push_back(tap(2.0, kPlayButton));
        GameRun r = run(data, secondsAfterMenu(4.5), script(steps));
        ASSERT_EQ(r.exitCode, 0) << r.err;

        // The play button's click, well after the menu's first frame, under the
        // switches as the player left them.
        const bool soundOn = l.soundOnAtStart != l.flipBoth;
        const bool vibrationOn = l.vibrationOnAtStart != l.flipBoth;
        const double pressed = secondsAfterMenu(2.0);
        bool clickSeen = false, clickMuted = false;
        int vibrationsAtPress = 0;
        for (const json* s : r.of("sound")) {
            const double t = (*s)["t"].get<double>();
            // Takes the first sound in the 0.2 s after the press, a span that includes the release
            // at 0.05 s, on which the button acts.
            if (!clickSeen && t >= pressed && t < pressed + 0.2) {
                clickSeen = true;
                clickMuted = (*s)["muted"].get<bool>();
            }
        }
        for (const json* v : r.of("vibrate")) {
            const double t = (*v)["t"].get<double>();
            // A vibration that is switched off leaves no line at all, so it is counted. A muted
            // sound is still traced with its "muted" flag, so that flag is read instead.
            vibrationsAtPress += (t >= pressed && t < pressed + 0.2) ? 1 : 0;
        }
        // Checked apart from the muting, because clickMuted is false as well when no click was
        // found and would then look like an audible one.
        EXPECT_TRUE(clickSeen) << "the play button clicks";
        EXPECT_EQ(clickMuted, !soundOn);
        EXPECT_EQ(vibrationsAtPress, vibrationOn ? 1 : 0);

        if (l.flipBoth) {
            EXPECT_EQ(r.lastSetting("MuteSFX"), l.storedAfter);
            EXPECT_EQ(r.lastSetting("MuteBGM"), l.storedAfter);
            EXPECT_EQ(r.lastSetting("VibrateEnable"), l.storedAfter);
        } else {
            EXPECT_FALSE(r.lastSetting("VibrateEnable")) << "matching stored switches write nothing";
        }
    }
}

TEST_F(ScreenRunTest, FirstLaunchWritesNoSwitchSettings) {
    GameRun r = run(tmp.file("data"), secondsAfterMenu(2.0));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Tests that the key was never written, whatever the value: a default stored on launch would
    // fail even if it were right.
    for (const char* key : {"MuteSFX", "MuteBGM", "VibrateEnable"}) EXPECT_FALSE(r.lastSetting(key)) << key;
}

TEST_F(ScreenRunTest, TheGiantEggHelpIsOfferedOnlyWithARewardedAdvertReady) {
    // A null name means that the event must not appear; the row without a fill expects neither
    // outcome, since there is no advert to watch or close.
    struct Case {
        const char* ads;
        bool offered;
        const char* success; // design event after the advert, or nullptr
        const char* failed;
    };
    const Case cases[] = {
        {"fill=1,latency=0.5,countdown=1,reward=watch", true, "Success Watch Rewarded Ads Skip Level", nullptr},
        {"fill=1,latency=0.5,countdown=1,reward=close", true, nullptr, "Failed Watch Rewarded Ads Skip Level"},
        {"fill=0,latency=0.5", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        // The press that drops the egg and two flipper presses reach the giant-egg count of 3.
        GameRun r = run(tmp.file(std::string("data-") + std::to_string(&c - cases)), secondsAfterMenu(6.0),
                        script({drop(0.5), tap(1.5, kPlayField), tap(2.0, kPlayField), tap(2.5, kGiantEggButton)}),
                        {"--ads", c.ads});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int offers = 0, asked = 0;
        for (const json* h : r.of("help")) {
            // Help lines cover other helps too, so they are skipped before counting. `wanted`
            // marks that a press asked for the help and `shown` that it was really offered.
            if ((*h)["help"] != "giant_egg") continue;
            asked += (*h)["wanted"].get<bool>() ? 1 : 0;
            offers += (*h)["shown"].get<bool>() ? 1 : 0;
            if ((*h)["shown"].get<bool>()) {
                // Holds for each offer: the help may not be shown unless an advert is ready.
                EXPECT_TRUE((*h)["advertReady"].get<bool>());
            }
        }
        // Keeps the row without an offer meaningful: the help was asked for there too, so its
        // absence comes from the missing advert and not from too few presses.
        EXPECT_GE(asked, 2) << "the flipper presses ask for the help";
        EXPECT_EQ(offers > 0, c.offered);
        // The button's spot is tapped in all three rows. Without an offer that tap must log no
        // click, hence 0 and not merely no check.
        EXPECT_EQ(r.analytics("game_analytics", "Click Watch Rewarded Ads Skip Level"), c.offered ? 1 : 0);
        EXPECT_EQ(r.analytics("social", "ClickWatchRewardedAdsSkipLevel"), c.offered ? 1 : 0);
        EXPECT_EQ(r.analytics("game_analytics", "Success Watch Rewarded Ads Skip Level"), c.success ? 1 : 0);
        EXPECT_EQ(r.analytics("game_analytics", "Failed Watch Rewarded Ads Skip Level"), c.failed ? 1 : 0);
        EXPECT_EQ(r.analytics("social", "FailedWatchRewardedAdsSkipLevel"), c.failed ? 1 : 0);
    }
}

// A full-screen advert covers the game and the game stands still behind it: the
// egg dropped before the giant-egg advert neither lands nor cracks while it is up,
// and the stage goes on from there once it has closed.
TEST_F(ScreenRunTest, ThePlayFieldStandsStillBehindAFullScreenAdvert) {
    // The run has to outlast the whole advert that the tap at 2.5 opens, or no "close" line is
    // traced and the assertion on both times fails.
    GameRun r = run(tmp.file("data"), secondsAfterMenu(14.0),
                    script({drop(0.5), tap(1.5, kPlayField), tap(2.0, kPlayField), tap(2.5, kGiantEggButton)}),
                    {"--ads", "fill=1,latency=0.5,countdown=8,reward=watch"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::optional<double> shown, closed;
    for (const json* a : r.of("ad")) {
        // The network's own lines ("init", "muted") name no advert.
        if (a->value("advert", "") != "rewarded") continue;
        if ((*a)["event"] == "show" && !shown) shown = (*a)["t"].get<double>();
        if ((*a)["event"] == "close" && !closed) closed = (*a)["t"].get<double>();
    }
    ASSERT_TRUE(shown && closed) << "the giant-egg advert was shown and closed";
    // These kinds stand for a moving game: effects, screen changes, stage starts and vibrations.
    // The comparison below is strict at both ends, so events in the very step that shows or closes
    // the advert are allowed.
    for (const char* kind : {"effect", "ui_state", "stage_start", "vibrate"}) {
        for (const json* l : r.of(kind)) {
            const double t = (*l)["t"].get<double>();
            EXPECT_FALSE(t > *shown && t < *closed) << kind << " behind the advert: " << l->dump();
        }
    }
    int sounds = 0;
    // Counts sounds strictly between show and close, with the same open bounds as the loop above.
    for (const json* l : r.of("sound")) sounds += (*l)["t"].get<double>() > *shown && (*l)["t"] < *closed ? 1 : 0;
    EXPECT_EQ(sounds, 0) << "nothing is heard from the game behind the advert";
}

// A giant-egg advert that fails to show leaves play as it was: the flipper
// presses after it count again (each asks for the help once more).
TEST_F(ScreenRunTest, AGiantEggAdvertThatFailsToShowLeavesPlayGoing) {
    GameRun r = run(tmp.file("data"), secondsAfterMenu(5.0),
                    script({drop(0.5), tap(1.5, kPlayField), tap(2.0, kPlayField), tap(2.5, kGiantEggButton),
                            tap(3.5, kPlayField), tap(4.0, kPlayField)}),
                    {"--ads", "fill=1,latency=0.5,reward=fail"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::optional<double> failed;
    for (const json* a : r.of("ad")) {
        // Keeps the time of the first failed show, which splits the presses before the advert from
        // the two at 3.5 and 4.0.
        if ((*a)["event"] == "show_failed" && !failed) failed = (*a)["t"].get<double>();
    }
    ASSERT_TRUE(failed) << "the advert's show failed";
    int asksAfter = 0;
    for (const json* h : r.of("help")) {
        // The bool adds 0 or 1 to the count. The drop and the earlier flipper presses also ask for
        // the help, so the time check is needed to leave them out.
        asksAfter += (*h)["help"] == "giant_egg" && (*h)["wanted"].get<bool>() && (*h)["t"].get<double>() > *failed;
    }
    EXPECT_EQ(asksAfter, 2) << "both presses after the failed show reach the flippers";
}

// The pause screen that leaving the app brings up holds play as the pause button's
// does: presses on the play field behind it reach no flipper until Resume.
TEST_F(ScreenRunTest, ThePauseScreenOfLeavingTheAppHoldsPlayUntilResume) {
    // The leave and return of the app are written by hand, as Step has no kind for them. Both
    // times come from secondsAfterMenu(), so they share the clock of the script lines around them.
    char pauses[96];
    std::snprintf(pauses, sizeof pauses, "%.3f app-pause\n%.3f app-resume\n", secondsAfterMenu(2.0),
                  secondsAfterMenu(2.5));
    GameRun r = run(tmp.file("data"), secondsAfterMenu(5.0),
                    script({drop(0.5)}) + pauses + script({tap(3.0, kPlayField), tap(3.5, kPlayField)}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> states = r.statesAfterMenu();
    // Compared without dropping a trailing PAUSE. The game is already paused when the run ends, so
    // no second PAUSE is added, and the app's return alone must not bring INGAME back.
    EXPECT_EQ(states, (std::vector<std::string>{"INGAME", "PAUSE"}));
    int flips = 0;
    for (const json* h : r.of("help")) {
        // Flipper presses show in the trace as giant-egg help lines, so any such line after the
        // app was left means that a press got through. `wanted` is not looked at here.
        flips += (*h)["help"] == "giant_egg" && (*h)["t"].get<double>() > secondsAfterMenu(2.0);
    }
    EXPECT_EQ(flips, 0) << "a press behind the pause screen moved a flipper";
}

TEST_F(ScreenRunTest, TheLoadingBarFollowsTheStartUpChain) {
    // Needs no menu probe: there is no input, and the times compared below all come from this one
    // trace.
    GameRun r = run(tmp.file("data"), 12);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto bar = r.of("loading");
    // Also guards bar.front() at the end, which needs at least one entry.
    ASSERT_GE(bar.size(), 20u) << "the bar moves in many small steps";
    const auto menu = r.firstMenu();
    ASSERT_TRUE(menu);
    // Starting from 0 with a strict comparison, the first value must be above 0 and a repeated
    // value fails like a falling one.
    int last = 0;
    double stageBegin = 0, stageEnd = 0;
    // The conditional picks which variable to assign: "begin" sets the start, any other phase the
    // end. If no StageManager line turns up, both stay 0, no step is counted and the check for
    // more than 50 fails.
    for (const json* p : r.of("preload")) {
        if ((*p)["manager"] != "StageManager") continue;
        ((*p)["phase"] == "begin" ? stageBegin : stageEnd) = (*p)["t"].get<double>();
    }
    int duringStages = 0;
    for (const json* b : bar) {
        const int value = (*b)["value"];
        EXPECT_GT(value, last) << "the bar only grows";
        last = value;
        const double t = (*b)["t"].get<double>();
        EXPECT_LT(t, *menu);
        // The start is left out and the end kept, so a step logged at the moment loading begins is
        // not credited to the stages, while the one at its end is.
        duringStages += (t > stageBegin && t <= stageEnd) ? 1 : 0;
    }
    EXPECT_EQ(last, 100) << "everything is loaded before the menu";
    EXPECT_GT(duringStages, 50) << "the stage templates move the bar while they load";
    // Together with the growth check this puts the first value between 1 and 9, so the bar cannot
    // start half full.
    EXPECT_LT((*bar.front())["value"].get<int>(), 10);
}

} // namespace
