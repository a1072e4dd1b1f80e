#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace solver {

// Where the egg was at one moment of a run.
struct EggSample {
    double t = 0;
    float x = 0, y = 0;
};

// What came of one run of a stage with one press plan.
struct AttemptResult {
    bool ran = false;      // false when the run could not be made at all
    bool won = false;      // the game reached its WIN screen
    double winTime = 0;    // run clock at the WIN screen
    int storedStage = 0;   // "Stage" in the settings after the run
    int cracks = 0;        // eggs lost on hazards or off the field
    double dropTime = -1;  // when the first egg left the hand; -1 when none did
    float closest = 1e9f;  // least distance from the egg to the middle of the pan
    std::string ending;    // why the run stopped: "win", "crack", "still", "time"
    bool blackOut = false; // the stage was played as a black-out stage
    bool sticky = false;   // the stage was played as a sticky-wall stage
    bool ledge = false;    // the stage has ground the egg may be flung from
    // When and where (viewport units) the egg first lay still on such ground;
    // -1 when it never did.
    double restOnLedge = -1;
    float restX = 0, restY = 0;
    // What a player aiming the fling sees then: the pan (viewport units) and
    // the launcher's speed per world unit of pull and its dots' gravity.
    float panX = 0.5f, panY = 0.1f;
    float powerX = 6, powerY = 6, gravity = -9.81f;
    // What is solid on the screen then, the egg aside: kSolidColumns cells a
    // row, rows from the bottom, '1' where a piece is (empty when not seen).
    static constexpr int kSolidColumns = 50, kSolidRows = 89;
    std::string solid;
    std::vector<EggSample> path;

    nlohmann::json toJson() const;
    static AttemptResult fromJson(const nlohmann::json& j);
};

} // namespace solver
