// The 205 stage templates of the built resource store, read as the game reads
// them: no two stages share a layout (the pieces where they stand, leaving out
// names, the hint and the dressing), every world has its own backdrop, and the
// fixed water and magnet stages are spread over the worlds instead of bunched.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

constexpr int kStages = 205;
constexpr int kStagesPerWorld = 20; // a world starts every twenty stages; the last has twenty-five

json readStage(int n) {
    const std::string path = std::string(SUNNYSIDE_BUILD_ASSETS) + "/Prefabs/Stage/Stage" + std::to_string(n) + ".json";
    std::ifstream in(path);
    if (!in) return json();
    return json::parse(in);
}

// The stage as far as the egg can tell: every piece where it stands and what it
// does, without the names, the hint text or the pictures that only dress it.
json layoutOf(json stage) {
    stage.erase("name");
    json kept = json::array();
    for (json child : stage["children"]) {
        const std::string name = child.value("name", "");
        if (name == "Backdrop" || name == "Decoration" || name == "Hint") continue;
        child.erase("name");
        kept.push_back(child);
    }
    stage["children"] = kept;
    return stage;
}

std::string backdropOf(const json& stage) {
    for (const json& child : stage["children"]) {
        if (child.value("name", "") == "Backdrop") return child["components"][0]["sprite"].value("asset", "");
    }
    return "";
}

const json& stageData(const json& stage) { return stage["components"][0]; }

class StageLayoutsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int n = 1; n <= kStages; ++n) stages_.push_back(readStage(n));
    }
    static std::vector<json> stages_;
};

std::vector<json> StageLayoutsTest::stages_;

TEST_F(StageLayoutsTest, NoTwoStagesShareALayout) {
    std::map<std::string, int> seen;
    for (int n = 1; n <= kStages; ++n) {
        const json& stage = stages_[n - 1];
        ASSERT_FALSE(stage.is_null()) << "Stage" << n << ".json is missing";
        const auto [at, fresh] = seen.emplace(layoutOf(stage).dump(), n);
        EXPECT_TRUE(fresh) << "stage " << n << " has the layout of stage " << at->second;
    }
}

// A piece of a stage as the egg meets it: what it is, where, and how it is turned.
struct Placed {
    std::string name;
    double x, y, rotation;
};

std::vector<Placed> placedPieces(const json& stage) {
    std::vector<Placed> out;
    for (const json& child : stage["children"]) {
        const std::string name = child.value("name", "");
        if (name == "Backdrop" || name == "Decoration" || name == "Hint" || name == "StartPoint" ||
            name == "OutOfBounds")
            continue;
        const json at = child.value("position", json::array({0.0, 0.0}));
        out.push_back({name, at[0].get<double>(), at[1].get<double>(), child.value("rotation", 0.0)});
    }
    return out;
}

// Whether stage `a`, seen in a mirror, is stage `b` with other dressing: the
// drop and the pan swapped left for right, and at least three more pieces.
bool mirrors(const std::vector<Placed>& a, const std::vector<Placed>& b) {
    int others = 0;
    for (const Placed& p : a) {
        bool found = false;
        for (const Placed& q : b) {
            found = found || (p.name == q.name && std::abs(-p.x - q.x) < 0.05 && std::abs(p.y - q.y) < 0.05 &&
                              std::abs(-p.rotation - q.rotation) < 0.5);
        }
        if (p.name == "EndPoint" || p.name == "PanPoint") {
            if (!found) return false;
        } else {
            others += found;
        }
    }
    return others >= 3;
}

TEST_F(StageLayoutsTest, NoStageIsAnotherSeenInAMirror) {
    std::vector<std::vector<Placed>> placed;
    for (const json& stage : stages_) placed.push_back(placedPieces(stage));
    for (int a = 1; a <= kStages; ++a) {
        for (int b = a + 1; b <= kStages; ++b) {
            EXPECT_FALSE(mirrors(placed[a - 1], placed[b - 1])) << "stage " << b << " is stage " << a << " mirrored";
        }
    }
}

TEST_F(StageLayoutsTest, EachWorldHasItsOwnBackdropAndMixesWaterAndMagnetStages) {
    std::map<std::string, int> firstOfBackdrop;
    int worldsWithWater = 0, worldsWithMagnets = 0, worlds = 0;
    for (int first = 1; first <= kStages; first += kStagesPerWorld) {
        const int last = first + kStagesPerWorld > kStages - 5 ? kStages : first + kStagesPerWorld - 1;
        const std::string backdrop = backdropOf(stages_[first - 1]);
        EXPECT_FALSE(backdrop.empty()) << "stage " << first << " has no backdrop";
        const auto [at, fresh] = firstOfBackdrop.emplace(backdrop, first);
        EXPECT_TRUE(fresh) << "the world from stage " << first << " looks like the one from stage " << at->second;
        bool water = false, magnet = false;
        for (int n = first; n <= last; ++n) {
            EXPECT_EQ(backdropOf(stages_[n - 1]), backdrop) << "stage " << n << " looks out of its world";
            const json& data = stageData(stages_[n - 1]);
            water = water || data.value("isWater", false);
            magnet = magnet || data.value("isMagnet", false);
        }
        worldsWithWater += water;
        worldsWithMagnets += magnet;
        ++worlds;
        if (last == kStages) break;
    }
    EXPECT_EQ(worlds, 10);
    // Fixed per stage, and met again and again rather than in one stretch.
    EXPECT_GE(worldsWithWater, 8);
    EXPECT_GE(worldsWithMagnets, 6);
}

} // namespace
