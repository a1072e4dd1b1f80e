// What the game says on the play field, played through the real game headless and
// read from its trace: a stage's hint shows on its first visit only and goes
// when play starts; a stage of another kind says so with a banner as play
// begins; the praise word has the screen to itself; and a bonus run ends with
// its summary, not with the sound of eggs that came too late.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProcessRunner.h"
#include "StageRun.h"
#include "platform/storage/SettingsStore.h"

using namespace testsupport;
using nlohmann::json;

namespace {

// The play button and a press on the play field, in viewport units (y up).
constexpr double kPlayX = 0.5, kPlayY = 0.908;
constexpr double kFieldX = 0.5, kFieldY = 0.3;

struct CueRun {
    std::vector<json> lines;
    std::vector<const json*> of(const std::string& kind) const {
        std::vector<const json*> out;
        for (const json& l : lines) {
            if (l["kind"] == kind) out.push_back(&l);
        }
        return out;
    }
    std::optional<double> first(const std::string& kind, const std::string& key, const json& value) const {
        for (const json* l : of(kind)) {
            if ((*l).value(key, json()) == value) return (*l)["t"].get<double>();
        }
        return std::nullopt;
    }
};

class StageCuesRunTest : public ::testing::Test {
protected:
    TempFolder tmp;

    // A data folder holding `settings`.
    std::string data(const std::string& name, const std::vector<std::pair<std::string, int>>& settings) {
        const std::string dir = tmp.file(name);
        std::filesystem::create_directories(dir);
        auto store = engine::SettingsStore::open(dir + "/settings.db");
        for (const auto& [key, value] : settings) store->setInt(key, value);
        return dir;
    }

    CueRun run(const std::string& dataDir, double seconds, const std::string& script) {
        const std::string trace = tmp.file("trace-" + std::to_string(runs_) + ".jsonl");
        const std::string input = tmp.file("input-" + std::to_string(runs_) + ".txt");
        ++runs_;
        writeFile(input, script);
        ProcessResult r = runProcess({SUNNYSIDE_BINARY, "--headless", "--seconds", std::to_string(seconds),
                                      "--data-dir", dataDir, "--trace", trace, "--input", input, "--seed", "3"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        CueRun out;
        out.lines = readTrace(trace);
        return out;
    }

    // When the start-up cover is gone on a fresh launch (measured once).
    double coverGone() {
        static std::optional<double> measured;
        if (!measured) {
            CueRun probe = run(data("probe", {}), 12, "");
            if (auto menu = probe.first("ui_state", "state", "MENU")) measured = *menu + 1.0;
        }
        if (!measured) ADD_FAILURE() << "the menu never came up";
        return measured.value_or(0.0);
    }

    // The play button at `play`, and a held drop press at each of `drops`,
    // seconds after the start-up cover is gone.
    std::string script(double play, const std::vector<double>& drops = {}) {
        const double base = coverGone();
        char line[128];
        std::snprintf(line, sizeof line, "%.3f down %.3f %.3f\n%.3f up\n", base + play, kPlayX, kPlayY,
                      base + play + 0.05);
        std::string out = line;
        for (double d : drops) {
            std::snprintf(line, sizeof line, "%.3f down %.3f %.3f\n%.3f up\n", base + d, kFieldX, kFieldY,
                          base + d + 0.6);
            out += line;
        }
        return out;
    }

private:
    int runs_ = 0;
};

TEST_F(StageCuesRunTest, AHintShowsOnTheStagesFirstVisitOnlyAndGoesWhenPlayStarts) {
    const std::string dir = data("data", {});
    // Stage 1 through the play button, its drop (which wins it), on into stage 2.
    CueRun first = run(dir, coverGone() + 9.0, script(0.5, {3.0}));
    const auto dropped = first.first("sound", "clip", "Audio/SFX/drop");
    const auto praised = first.first("effect", "name", "Perfect");
    ASSERT_TRUE(dropped && praised);

    std::vector<std::pair<int, bool>> beforeDrop, afterDrop;
    std::optional<bool> shownAtPraise;
    for (const json* h : first.of("hint")) {
        const double t = (*h)["t"].get<double>();
        const std::pair<int, bool> e{(*h)["stage"].get<int>(), (*h)["shown"].get<bool>()};
        (t < *dropped ? beforeDrop : afterDrop).push_back(e);
        if (t <= *praised) shownAtPraise = e.second;
    }
    // Under the menu at start-up, and again in the session the play button starts.
    EXPECT_EQ(beforeDrop, (std::vector<std::pair<int, bool>>{{1, true}, {1, true}}));
    // Gone at the drop, for good; the next stage is a first visit of its own.
    EXPECT_EQ(afterDrop, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_EQ(shownAtPraise, false) << "no hint over the praise word";
    EXPECT_EQ(engine::SettingsStore::open(dir + "/settings.db")->getInt("HintsSeen"), 1);

    // Back on stage 1 later (the stages come round again): its hint stays away.
    engine::SettingsStore::open(dir + "/settings.db")->setInt("Stage", 1);
    CueRun again = run(dir, coverGone() + 4.0, script(0.5, {3.0}));
    EXPECT_TRUE(again.of("hint").empty());
}

TEST_F(StageCuesRunTest, AStageOfAnotherKindSaysSoWhenPlayBegins) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> settings;
        const char* banner; // nullptr: none
    };
    const Case cases[] = {
        {"a plain stage", {{"Stage", 3}}, nullptr},
        {"sticky walls", {{"Stage", 3}, {"StickyWall", 4}, {"LatestStickyWall", 4}}, "Sticky walls!"},
        {"lights out", {{"Stage", 3}, {"BlackOut", 7}, {"LatestBlackOut", 7}}, "Lights out!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueRun r =
            run(data(std::string("data-") + std::to_string(&c - cases), c.settings), coverGone() + 5.0, script(0.5));
        const auto ingame = r.first("ui_state", "state", "INGAME");
        ASSERT_TRUE(ingame);
        const auto banners = r.of("stage_banner");
        if (!c.banner) {
            EXPECT_TRUE(banners.empty());
            continue;
        }
        // Not under the menu at start-up, nor under the play button's cover, which
        // fades out over the 0.9 s after play comes: once it is gone, for 2.2 s.
        ASSERT_EQ(banners.size(), 2U);
        EXPECT_EQ((*banners[0])["text"], c.banner);
        EXPECT_NEAR((*banners[0])["t"].get<double>() - *ingame, 0.9, 0.05);
        EXPECT_EQ((*banners[1])["shown"], false);
        EXPECT_NEAR((*banners[1])["t"].get<double>() - (*banners[0])["t"].get<double>(), 2.2, 0.05);
    }
}

TEST_F(StageCuesRunTest, ABonusRunEndsWithItsSummaryAndLateEggsAreQuiet) {
    // Stage 4 won by its kept script brings the bonus stage; the run goes on to its win.
    // The script is timed from a direct start, whose stage starts at 0.1 s; here the
    // stage starts behind the menu, a second before the cover is gone.
    const std::string script = shiftScript(readFile(std::string(SUNNYSIDE_TEST_DATA) + "/stages/Stage4.input"),
                                           coverGone() - 1.0 - kDirectStageStart);
    struct Case {
        const char* name;
        int recordBefore;
    };
    for (const Case& c : {Case{"a first bonus run sets the record", 0}, Case{"a record out of reach", 99}}) {
        SCOPED_TRACE(c.name);
        CueRun r = run(
            data(std::string("data-") + std::to_string(c.recordBefore), {{"Stage", 4}, {"MaxCombo", c.recordBefore}}),
            55.0, script);
        std::optional<double> start, stop, win;
        for (const json* l : r.of("stage_start")) {
            if ((*l)["bonus"] == true) start = (*l)["t"].get<double>();
        }
        stop = r.first("effect", "name", "Stop");
        for (const json* l : r.of("ui_state")) {
            if ((*l)["state"] == "WIN" && stop && (*l)["t"].get<double>() > *stop) win = (*l)["t"].get<double>();
        }
        ASSERT_TRUE(start && stop && win);

        // The run as the trace heard it: a catch cheers, a miss sounds the loss.
        int caught = 0, combo = 0, best = 0, lateLosses = 0;
        for (const json* l : r.of("sound")) {
            const double t = (*l)["t"].get<double>();
            const std::string clip = (*l)["clip"];
            if (t > *stop && t <= *win && clip == "Audio/SFX/lose") ++lateLosses;
            if (t < *start || t >= *stop) continue;
            if (clip == "Audio/SFX/wohoo") {
                ++caught;
                best = std::max(best, ++combo);
            } else if (clip == "Audio/SFX/lose") {
                combo = 0;
            }
        }
        EXPECT_GT(caught, 0);
        EXPECT_EQ(lateLosses, 0) << "no loss is heard once the time is up";

        const auto summaries = r.of("bonus_summary");
        ASSERT_EQ(summaries.size(), 1U);
        const json& summary = *summaries[0];
        EXPECT_NEAR(summary["t"].get<double>() - *stop, 1.0, 0.05) << "after the \"Stop\" word, before the win";
        EXPECT_LT(summary["t"].get<double>(), *win);
        EXPECT_EQ(summary["caught"], caught);
        EXPECT_EQ(summary["bestCombo"], best);
        EXPECT_EQ(summary["record"], std::max(best, c.recordBefore));
        EXPECT_EQ(summary["newRecord"], best > c.recordBefore);
    }
}

} // namespace
