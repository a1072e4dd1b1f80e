/*
 * Plays one stage by running the game binary headless in a temporary data folder, then boils the
 * trace and the settings store down to a StageOutcome. A second helper moves a script's times, so
 * that a script timed for one way of starting can serve another.
 */
#include "StageRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "ProcessRunner.h"
#include "platform/storage/SettingsStore.h"

namespace testsupport {

// ThroughMenu stores the stage as progress for the script to start from the menu; Direct names it
// on the command line. After a failed exit only `error` is filled in, so callers check that first.
StageOutcome playStage(int stage, const std::string& script, double seconds, bool sticky, StageStart start) {
    TempFolder tmp;
    const std::string data = tmp.file("data");
    std::filesystem::create_directories(data);
    {
        // The inner block lets go of the store before the game opens the same file.
        auto store = engine::SettingsStore::open(data + "/settings.db");
        if (start == StageStart::ThroughMenu) store->setInt("Stage", stage);
        if (sticky) {
            store->setInt("StickyWall", 4);
            store->setInt("LatestStickyWall", 4);
        }
    }
    writeFile(tmp.file("in.txt"), script);
    std::ostringstream secs;
    secs << seconds;
    const std::string trace = tmp.file("trace.jsonl");
    std::vector<std::string> args = {SUNNYSIDE_BINARY, "--headless",       "--seconds", secs.str(), "--data-dir", data,
                                     "--input",        tmp.file("in.txt"), "--trace",   trace};
    if (start == StageStart::Direct) {
        args.push_back("--stage");
        args.push_back(std::to_string(stage));
    }
    auto r = runProcess(args);
    StageOutcome o;
    if (r.exitCode != 0) {
        o.error = "exit " + std::to_string(r.exitCode) + ": " + r.err;
        return o;
    }
    double lastHit = 0;
    for (const auto& j : readTrace(trace)) {
        const std::string kind = j.value("kind", "");
        // A negative startTime means no start seen yet, so only the first start of this stage
        // counts.
        if (kind == "stage_start" && j.value("stage", 0) == stage && o.startTime < 0) o.startTime = j.value("t", 0.0);
        if (kind == "ui_state" && j.value("state", "") == "WIN" && !o.won) {
            o.won = true;
            o.winTime = j.value("t", 0.0);
        }
        if (kind == "sound" && j.value("clip", "") == "Audio/SFX/win") o.winSound = true;
        if (kind == "sound" && j.value("clip", "") == "Audio/SFX/hit") {
            const double t = j.value("t", 0.0), volume = j.value("volume", 0.0);
            // A gap needs an earlier knock: hits at 1.0, 1.5 and 1.6 s give 0.1, while a single
            // hit leaves closestHits at its initial value.
            if (o.hits > 0) o.closestHits = std::min(o.closestHits, t - lastHit);
            lastHit = t;
            ++o.hits;
            o.quietestHit = std::min(o.quietestHit, volume);
            o.loudestHit = std::max(o.loudestHit, volume);
        }
    }
    if (o.startTime < 0) o.error = "stage " + std::to_string(stage) + " never started";
    // Opened afresh after the game has exited, to read what it left behind.
    o.storedStage = engine::SettingsStore::open(data + "/settings.db")->getInt("Stage");
    return o;
}

std::string shiftScript(const std::string& script, double offset) {
    std::istringstream in(script);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        // Comment lines such as "# seconds 20" pass through unshifted, and std::stod, which throws
        // on text without a number, never sees them.
        if (line.empty() || line[0] == '#' || space == std::string::npos) {
            out << line << "\n";
            continue;
        }
        char time[32];
        // With an offset of 1.5, "6.45 up" becomes "7.950000 up"; the rest of the line is kept
        // from its first space on.
        std::snprintf(time, sizeof time, "%.6f", std::stod(line.substr(0, space)) + offset);
        out << time << line.substr(space) << "\n";
    }
    return out.str();
}

} // namespace testsupport
