#include "StageRun.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "ProcessRunner.h"
#include "platform/storage/SettingsStore.h"

namespace testsupport {

StageOutcome playStage(int stage, const std::string& script, double seconds, bool sticky) {
    TempFolder tmp;
    const std::string data = tmp.file("data");
    std::filesystem::create_directories(data);
    {
        auto store = engine::SettingsStore::open(data + "/settings.db");
        store->setInt("Stage", stage);
        if (sticky) {
            store->setInt("StickyWall", 4);
            store->setInt("LatestStickyWall", 4);
        }
    }
    writeFile(tmp.file("in.txt"), script);
    std::ostringstream secs;
    secs << seconds;
    const std::string trace = tmp.file("trace.jsonl");
    auto r = runProcess({SUNNYSIDE_BINARY, "--headless", "--seconds", secs.str(), "--data-dir", data, "--input",
                         tmp.file("in.txt"), "--trace", trace});
    StageOutcome o;
    if (r.exitCode != 0) {
        o.error = "exit " + std::to_string(r.exitCode) + ": " + r.err;
        return o;
    }
    bool started = false;
    double lastHit = 0;
    for (const auto& j : readTrace(trace)) {
        const std::string kind = j.value("kind", "");
        if (kind == "stage_start" && j.value("stage", 0) == stage) started = true;
        if (kind == "ui_state" && j.value("state", "") == "WIN") o.won = true;
        if (kind == "sound" && j.value("clip", "") == "Audio/SFX/win") o.winSound = true;
        if (kind == "sound" && j.value("clip", "") == "Audio/SFX/hit") {
            const double t = j.value("t", 0.0), volume = j.value("volume", 0.0);
            if (o.hits > 0) o.closestHits = std::min(o.closestHits, t - lastHit);
            lastHit = t;
            ++o.hits;
            o.quietestHit = std::min(o.quietestHit, volume);
            o.loudestHit = std::max(o.loudestHit, volume);
        }
    }
    if (!started) o.error = "stage " + std::to_string(stage) + " never started";
    o.storedStage = engine::SettingsStore::open(data + "/settings.db")->getInt("Stage");
    return o;
}

} // namespace testsupport
