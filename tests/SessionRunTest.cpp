// Sessions of play through the real game, headless, from preset stored settings:
// what one stage leaves behind for the next, the helps offered after cracks, and
// how a black-out stage looks once play begins. Stage wins replay the kept
// winning scripts of tests/data/stages.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProcessRunner.h"
#include "platform/storage/SettingsStore.h"

using namespace testsupport;
using nlohmann::json;

namespace {

struct Session {
    int exitCode = -1;
    std::string err;
    std::vector<json> lines;
    std::string shot; // the screenshot file, when one was asked for

    std::vector<const json*> of(const std::string& kind) const {
        std::vector<const json*> out;
        for (const json& l : lines) {
            if (l["kind"] == kind) out.push_back(&l);
        }
        return out;
    }
    std::vector<json> stageStarts() const {
        std::vector<json> out;
        for (const json* l : of("stage_start")) out.push_back(*l);
        return out;
    }
};

struct Shot {
    double at;
};

class SessionRunTest : public ::testing::Test {
protected:
    TempFolder tmp;

    Session play(const std::map<std::string, int>& stored, const std::string& script, double seconds,
                 std::optional<Shot> shot = std::nullopt, std::vector<std::string> extra = {}) {
        const std::string id = std::to_string(runs_++);
        const std::string data = tmp.file("data-" + id);
        {
            auto settings = engine::SettingsStore::open(data + "/settings.db");
            for (const auto& [key, value] : stored) settings->setInt(key, value);
        }
        const std::string input = tmp.file("input-" + id + ".txt");
        const std::string trace = tmp.file("trace-" + id + ".jsonl");
        writeFile(input, script);
        std::ostringstream secs;
        secs << seconds;
        std::vector<std::string> args{SUNNYSIDE_BINARY, "--headless", "--seconds", secs.str(), "--data-dir", data,
                                      "--input",        input,        "--trace",   trace,      "--seed",     "3"};
        Session s;
        if (shot) {
            s.shot = tmp.file("shot-" + id + ".png");
            std::ostringstream at;
            at << shot->at;
            args.insert(args.end(), {"--screenshot", s.shot, "--at", at.str()});
        }
        // A stage played directly replays its kept script under the seed it was found with.
        if (std::find(extra.begin(), extra.end(), "--stage") != extra.end()) {
            const auto seed = std::find(args.begin(), args.end(), "--seed");
            args.erase(seed, seed + 2);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessResult r = runProcess(args);
        s.exitCode = r.exitCode;
        s.err = r.err;
        s.lines = readTrace(trace);
        return s;
    }

    // The kept winning input of a stage, and the time its run ends.
    static std::string keptScript(int stage, double& seconds) {
        const std::string text =
            readFile(std::string(SUNNYSIDE_TEST_DATA) + "/stages/Stage" + std::to_string(stage) + ".input");
        std::istringstream in(text);
        std::string line;
        seconds = 0;
        while (std::getline(in, line)) {
            if (line.rfind("# seconds ", 0) == 0) seconds = std::stod(line.substr(10));
        }
        return text;
    }

    // Mean brightness (0 to 255) of a block of the screenshot, in pixels from the top left.
    static double brightness(const std::string& png, int x0, int y0, int x1, int y1) {
        SDL_Surface* image = IMG_Load(png.c_str());
        if (!image) return -1;
        SDL_LockSurface(image);
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1 && y < image->h; y += 2) {
            for (int x = x0; x < x1 && x < image->w; x += 2) {
                Uint32 value = 0;
                const Uint8* p =
                    static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * image->format->BytesPerPixel;
                std::memcpy(&value, p, image->format->BytesPerPixel);
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(value, image->format, &r, &g, &b);
                sum += (r + g + b) / 3.0;
                ++n;
            }
        }
        SDL_UnlockSurface(image);
        SDL_FreeSurface(image);
        return n ? sum / n : -1;
    }

    // The built resource store but for stage `n`, which keeps only its backdrop,
    // its points, its hint and the floor that cracks: every drop there falls
    // straight to the floor.
    std::string storeWithEmptyStage(int n) {
        namespace fs = std::filesystem;
        const fs::path built = SUNNYSIDE_BUILD_ASSETS, store = tmp.file("store");
        const std::string name = "Stage" + std::to_string(n) + ".json";
        // Every folder on the way to the stage's template is made afresh; all else is linked.
        const std::vector<fs::path> own = {"", "Prefabs", "Prefabs/Stage"};
        for (const fs::path& folder : own) {
            fs::create_directories(store / folder);
            for (const auto& entry : fs::directory_iterator(built / folder)) {
                const fs::path rel = folder / entry.path().filename();
                if (std::find(own.begin(), own.end(), rel) != own.end() || rel == fs::path("Prefabs/Stage") / name)
                    continue;
                fs::create_symlink(entry.path(), store / rel);
            }
        }
        json stage = json::parse(readFile((built / "Prefabs/Stage" / name).string()));
        json kept = json::array();
        for (const json& child : stage["children"]) {
            static const std::vector<std::string> keep = {"Backdrop", "StartPoint",  "EndPoint", "PanPoint",
                                                          "Hint",     "OutOfBounds", "Dropper"};
            if (std::find(keep.begin(), keep.end(), child.value("name", "")) != keep.end()) kept.push_back(child);
        }
        stage["children"] = kept;
        writeFile((store / "Prefabs/Stage" / name).string(), stage.dump());
        return store.string();
    }

private:
    int runs_ = 0;
};

// Presets that make the stage started at launch the special stage of its kind.
const std::map<std::string, int> kBlackOutNow{{"BlackOut", 3}, {"LatestBlackOut", 3}};
const std::map<std::string, int> kStickyNow{{"StickyWall", 4}, {"LatestStickyWall", 4}};

// The kept winning scripts are timed from the start of a stage played directly.
std::vector<std::string> direct(int stage) { return {"--stage", std::to_string(stage)}; }

std::map<std::string, int> at(int stage, std::map<std::string, int> presets) {
    presets["Stage"] = stage;
    return presets;
}

// Stage 11 is won as a sticky-wall stage; the water stage after it runs no variant
// decision and must not keep the sticky walls (nor the green egg).
TEST_F(SessionRunTest, NoVariantIsCarriedIntoAStageThatDecidesNone) {
    double seconds = 0;
    const std::string won = keptScript(11, seconds);
    Session s = play(at(11, kStickyNow), won, seconds + 3.0, std::nullopt, direct(11));
    ASSERT_EQ(s.exitCode, 0) << s.err;
    const std::vector<json> starts = s.stageStarts();
    ASSERT_GE(starts.size(), 2u) << "stage 11 was won and stage 12 began";
    EXPECT_EQ(starts[0]["stage"], 11);
    EXPECT_TRUE(starts[0]["stickyWall"].get<bool>());
    EXPECT_EQ(starts[1]["stage"], 12);
    EXPECT_FALSE(starts[1]["stickyWall"].get<bool>());
    EXPECT_FALSE(starts[1]["blackOut"].get<bool>());
}

// The helps are offered from the crack the worked examples name: light on from
// the 3rd crack of a black-out stage, skip level from the 5th.
TEST_F(SessionRunTest, TheHelpsAreOfferedFromTheThirdAndTheFifthCrack) {
    std::string drops;
    for (int i = 0; i < 7; ++i) {
        const double t = 7.0 + 2.5 * i;
        drops += std::to_string(t) + " down 0.5 0.3\n" + std::to_string(t + 0.6) + " up\n";
    }
    Session s = play(at(9, kBlackOutNow), drops, 26.0, std::nullopt, {"--assets", storeWithEmptyStage(9)});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    // A crack plays the lose sound; the helps it offers are decided in its frame.
    std::vector<int> crackFrames;
    for (const json* l : s.of("sound")) {
        if ((*l)["clip"] == "Audio/SFX/lose") crackFrames.push_back((*l)["frame"].get<int>());
    }
    int checked = 0;
    for (const json* l : s.of("help")) {
        const auto crack = std::find(crackFrames.begin(), crackFrames.end(), (*l)["frame"].get<int>());
        if (crack == crackFrames.end() || (*l)["help"] == "giant_egg") continue;
        const int n = static_cast<int>(crack - crackFrames.begin()) + 1;
        const bool expected = (*l)["help"] == "skip_level" ? n >= 5 : n >= 3;
        EXPECT_EQ((*l)["wanted"].get<bool>(), expected) << (*l)["help"] << " at crack " << n;
        ++checked;
    }
    const int cracks = static_cast<int>(crackFrames.size());
    EXPECT_GE(cracks, 5) << "every drop on the emptied stage cracks the egg";
    EXPECT_EQ(checked, 2 * cracks);
}

// A black-out stage started under the menu looks, once play begins, as one
// reached by a win does: dark but for the hand's light, not merely dimmed.
TEST_F(SessionRunTest, ABlackOutStageStartedUnderTheMenuIsDarkOncePlayBegins) {
    // The lower left of the play field, away from the hand's light and from
    // where stage 3's egg goes (down the ramp to the kicker on the right).
    auto sky = [](const Session& s) { return brightness(s.shot, 30, 530, 170, 700); };
    Session underMenu = play(at(3, kBlackOutNow), "7.0 down 0.5 0.3\n7.6 up\n", 10.0, Shot{9.5});
    ASSERT_EQ(underMenu.exitCode, 0) << underMenu.err;
    ASSERT_TRUE(underMenu.stageStarts().at(0)["blackOut"].get<bool>());

    double seconds = 0;
    const std::string won = keptScript(2, seconds);
    // Winning stage 2 brings the count to the trigger: stage 3 is the black-out stage.
    Session afterWin =
        play(at(2, {{"BlackOut", 3}, {"LatestBlackOut", 2}}), won, seconds + 4.0, Shot{seconds + 3.5}, direct(2));
    ASSERT_EQ(afterWin.exitCode, 0) << afterWin.err;
    ASSERT_GE(afterWin.stageStarts().size(), 2u);
    ASSERT_TRUE(afterWin.stageStarts().at(1)["blackOut"].get<bool>());

    Session daylight = play(at(3, {}), "7.0 down 0.5 0.3\n7.6 up\n", 10.0, Shot{9.5});
    ASSERT_EQ(daylight.exitCode, 0) << daylight.err;

    const double dark = sky(afterWin), menu = sky(underMenu), day = sky(daylight);
    ASSERT_GE(dark, 0);
    EXPECT_LT(dark, day / 3) << "a black-out stage is dark";
    EXPECT_NEAR(menu, dark, 8.0) << "started under the menu it is as dark (day " << day << ")";
}

// A black-out stage's darkness ends with it: the bonus stage after it is in daylight.
TEST_F(SessionRunTest, TheBonusStageAfterABlackOutStageIsNotDark) {
    double seconds = 0;
    const std::string won = keptScript(4, seconds);
    Session afterBlackOut = play(at(4, kBlackOutNow), won, seconds + 5.0, Shot{seconds + 4.5}, direct(4));
    ASSERT_EQ(afterBlackOut.exitCode, 0) << afterBlackOut.err;
    ASSERT_GE(afterBlackOut.stageStarts().size(), 2u);
    ASSERT_TRUE(afterBlackOut.stageStarts().at(1)["bonus"].get<bool>());
    Session plain = play(at(4, {}), won, seconds + 5.0, Shot{seconds + 4.5}, direct(4));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_TRUE(plain.stageStarts().at(1)["bonus"].get<bool>());

    auto sky = [](const Session& s) { return brightness(s.shot, 30, 530, 170, 700); };
    EXPECT_NEAR(sky(afterBlackOut), sky(plain), 8.0);
    EXPECT_FALSE(afterBlackOut.stageStarts().at(1)["blackOut"].get<bool>());
}

// Leaving a finished bonus stage for the menu in the seconds before its win ends
// the bonus stage's wait: the stage after it is not won unplayed.
TEST_F(SessionRunTest, LeavingAFinishedBonusStageForTheMenuWinsNothing) {
    double seconds = 0;
    const std::string won = keptScript(4, seconds);
    // When the bonus time runs out ("Stop"), measured on a run that plays it out.
    Session probe = play(at(4, {}), won, seconds + 40.0, std::nullopt, direct(4));
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::optional<double> stop;
    for (const json* e : probe.of("effect")) {
        if ((*e)["name"] == "Stop" && !stop) stop = (*e)["t"].get<double>();
    }
    ASSERT_TRUE(stop) << "the bonus stage ran out";

    std::ostringstream leave;
    leave << won << *stop + 0.5 << " tap Pause\n" << *stop + 1.5 << " tap Pause/Menu\n";
    Session s = play(at(4, {}), leave.str(), *stop + 10.0, std::nullopt, direct(4));
    ASSERT_EQ(s.exitCode, 0) << s.err;
    for (const json* l : s.of("ui_state")) {
        EXPECT_FALSE((*l)["t"].get<double>() > *stop && (*l)["state"] == "WIN") << "won at " << (*l)["t"];
    }
    for (const json* l : s.of("setting")) {
        if ((*l)["key"] == "Stage") {
            EXPECT_EQ((*l)["value"], "5") << "at " << (*l)["t"];
        }
    }
    const std::vector<json> starts = s.stageStarts();
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts.back()["stage"], 5) << "back from the menu, stage 5 waits to be played";
}

// With sound and vibration stored off, nothing is heard or felt from the launch
// on: the music starts muted and restoring the switches neither clicks nor buzzes.
TEST_F(SessionRunTest, SwitchesStoredOffAreAppliedBeforeAnythingIsHeardOrFelt) {
    Session s = play({{"MuteSFX", 0}, {"MuteBGM", 0}, {"VibrateEnable", 0}}, "", 9.0);
    ASSERT_EQ(s.exitCode, 0) << s.err;
    ASSERT_FALSE(s.of("sound").empty()) << "the music starts";
    for (const json* l : s.of("sound")) EXPECT_TRUE((*l)["muted"].get<bool>()) << l->dump();
    EXPECT_TRUE(s.of("vibrate").empty());
    for (const json* l : s.of("setting")) {
        EXPECT_NE((*l)["key"], "MuteSFX") << "a restored switch is not written back";
        EXPECT_NE((*l)["key"], "VibrateEnable");
    }
}

} // namespace
