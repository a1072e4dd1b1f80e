// Sound and vibration in whole runs of the game: a headless run hears every
// sound and vibration in its trace, and the window's audio device follows the
// command line.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProcessRunner.h"
#include "foundation/Enums.h"
#include "platform/app/Application.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "resources/AudioManager.h"
#include "resources/VibrateController.h"

namespace {

using nlohmann::json;

// Reads a trace with one JSON value on each line. A line that does not parse throws, which fails
// the test.
std::vector<json> traceLines(const std::string& path) {
    std::vector<json> lines;
    std::istringstream in(testsupport::readFile(path));
    std::string line;
    while (std::getline(in, line)) lines.push_back(json::parse(line));
    return lines;
}

// Copies the matching lines in trace order, which the tests rely on when they index the result.
// Each line must have a "kind" entry, because the lookup on a const value does not add a missing
// one.
std::vector<json> ofKind(const std::vector<json>& lines, const std::string& kind) {
    std::vector<json> out;
    for (const json& l : lines) {
        if (l["kind"] == kind) out.push_back(l);
    }
    return out;
}

// Counts the log lines whose text contains the part. Without a level, lines of any level count.
int logLinesWith(const std::vector<json>& lines, const std::string& part, const std::string& level = "") {
    int n = 0;
    for (const json& l : ofKind(lines, "log")) {
        if (l["text"].get<std::string>().find(part) != std::string::npos && (level.empty() || l["level"] == level)) ++n;
    }
    return n;
}

// What the start-up chain and a few moments of play do with sound: load the
// clips, start the music, two clicks in one frame, a vibration, the sound switch.
class SoundCheck : public engine::Component {
public:
    void start() override { startRoutine(play()); }

private:
    engine::Routine play() {
        AudioManager* audio = AudioManager::Instance();
        // Waits for the whole preload, since before it the manager has no players and would play
        // nothing.
        co_await audio->Preload();
        audio->PlayBGM(Enums::BGM::BGM);
        // Puts the clicks in a later frame than the start of the music.
        co_await engine::waitSeconds(0.5f);
        audio->PlaySound(Enums::SFX::CLICK);
        audio->PlaySound(Enums::SFX::CLICK);
        // No wait lies between the clicks and this call, so all three carry the same frame number
        // in the trace. The controller is looked up on this component's own object, so the two
        // must be added together.
        object().getComponent<VibrateController>()->Vib(30);
        co_await engine::waitSeconds(0.5f);
        // Comes before the exit sound, so that the trace shows an effect started while muted.
        audio->MuteSound(true);
        audio->PlaySound(Enums::SFX::EXIT);
    }
};

TEST(AudioRunTest, AHeadlessRunTracesEverySoundAndVibration) {
    testsupport::TempFolder tmp;
    engine::LaunchOptions options;
    options.headless = true;
    options.frames = 60;
    // Settings and trace both go to the temporary folder, so the run starts without stored choices
    // and leaves none behind.
    options.dataDir = tmp.file("data");
    options.traceFile = tmp.file("trace.jsonl");
    options.assetsDir = SUNNYSIDE_BUILD_ASSETS;
    // The callback fills the scene with the object under test; the run then drives it like any
    // other component.
    const int status = engine::Application::run(options, SUNNYSIDE_BINARY, [](engine::Engine& e) {
        engine::SceneObject* o = e.scene().createObject("Sound check");
        o->addComponent<VibrateController>();
        o->addComponent<SoundCheck>();
    });
    ASSERT_EQ(status, 0);

    const auto lines = traceLines(options.traceFile);
    EXPECT_EQ(logLinesWith(lines, "may not be found"), 0) << "every clip is in the built resource store";
    const auto sounds = ofKind(lines, "sound");
    // The music, two clicks and the exit sound. The muted one is traced too, with its flag set.
    ASSERT_EQ(sounds.size(), 4U);
    EXPECT_EQ(sounds[0]["clip"], "Audio/BGM/bgm");
    EXPECT_EQ(sounds[0]["loop"], true);
    EXPECT_EQ(sounds[1]["clip"], "Audio/SFX/click");
    EXPECT_EQ(sounds[2]["clip"], "Audio/SFX/click");
    EXPECT_EQ(sounds[1]["frame"], sounds[2]["frame"]) << "two clicks in one frame are both heard";
    EXPECT_EQ(sounds[3]["clip"], "Audio/SFX/leave");
    EXPECT_EQ(sounds[3]["muted"], true);

    const auto vibrations = ofKind(lines, "vibrate");
    ASSERT_EQ(vibrations.size(), 1U);
    EXPECT_EQ(vibrations[0]["ms"], 30);
    // Ties the vibration to the frame of the clicks, as the routine made the calls without a wait
    // between them.
    EXPECT_EQ(vibrations[0]["frame"], sounds[1]["frame"]);

    bool stored = false;
    // The trace writes setting values as text, hence "0" in quotes; it stands for muted.
    for (const json& s : ofKind(lines, "setting")) stored = stored || (s["key"] == "MuteSFX" && s["value"] == "0");
    EXPECT_TRUE(stored);
}

// Which runs open an audio device. SDL's dummy drivers stand in for a display
// and a sound card; a driver that does not exist is a machine without one.
struct DeviceCase {
    const char* name;
    // Must not be empty, and --mute has to come first where it is used, because the test looks at
    // the first flag alone.
    std::vector<std::string> flags;
    // Passed to the run as SDL_AUDIODRIVER.
    const char* audioDriver;
    int deviceOpened;   // "Sound through ..." lines
    int deviceWarnings; // "No audio device ..." warnings
};

class AudioDeviceRunTest : public ::testing::TestWithParam<DeviceCase> {};

// Starts the real program as a separate process and judges it by its exit code and the log lines
// in its trace.
TEST_P(AudioDeviceRunTest, OpensTheDeviceOnlyWhenTheRunWantsSound) {
    const DeviceCase& c = GetParam();
    testsupport::TempFolder tmp;
    std::vector<std::string> args{SUNNYSIDE_BINARY, "--data-dir", tmp.file("data"), "--trace", tmp.file("trace.jsonl")};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    // The dummy video driver lets the window cases run without a display; the audio driver varies
    // from case to case.
    const auto r =
        testsupport::runProcess(args, {"SDL_VIDEODRIVER=dummy", std::string("SDL_AUDIODRIVER=") + c.audioDriver});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = traceLines(tmp.file("trace.jsonl"));
    // The driver's name is part of the text, so the line counts only if SDL took the driver the
    // case asked for.
    EXPECT_EQ(logLinesWith(lines, "Sound through dummy"), c.deviceOpened);
    EXPECT_EQ(logLinesWith(lines, "No audio device could be opened", "warning"), c.deviceWarnings);
    EXPECT_EQ(logLinesWith(lines, "Sound is off (--mute)"), c.flags.front() == "--mute" ? 1 : 0);
}

// Three cases open a window and stop after 0.3 s, the headless one after ten frames. A missing
// sound card costs one warning but not the exit code, while a muted or headless run gives no
// warning because it does not try to open a device.
INSTANTIATE_TEST_SUITE_P(
    Runs, AudioDeviceRunTest,
    ::testing::Values(DeviceCase{"Window", {"--seconds", "0.3"}, "dummy", 1, 0},
                      DeviceCase{"WindowMuted", {"--mute", "--seconds", "0.3"}, "dummy", 0, 0},
                      DeviceCase{"WindowWithoutSoundCard", {"--seconds", "0.3"}, "no-such-sound-card", 0, 1},
                      DeviceCase{"Headless", {"--headless", "--frames", "10"}, "dummy", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
