// Finds press timings that win the game's stages and keeps them as replayable
// input scripts.
//
//   solve_stage [--stages A-B] [--out DIR] [--jobs J] [--budget N] [--sticky]
//       For each stage: checks that the drop alone does not win it (from stage 2
//       on), searches a winning plan, and writes DIR/Stage<N>.input with the
//       shortest run length that still sees the win ("# seconds S").
//   solve_stage --play N "0.75-0.88 2.10-2.40" [--seconds S] [--sticky] [--through-menu]
//       Plays one plan (press-release pairs in seconds) on stage N and prints
//       what the egg did, every tenth of a second. "@FILE" instead of the plan
//       plays the input script FILE as it stands (drags, moves and all).
//   solve_stage --probe N PLANS [--seconds S] [--sticky]
//       Plays every plan of the file PLANS (one a line, as for --play) on stage N
//       side by side, each ending at its first crack or once the egg lies still,
//       and prints one JSON line per plan: the plan and what came of it, with the
//       egg's path. The stage generator places pans and hazards from these.
//
// Every attempt is a headless run of the game started directly on the stage
// (as --stage N does; the stage is up at 0.1 s and the hand ready at 0.6 s).
// The attempts of a search share the start up to their first press (see
// SnapshotRun); a found plan is checked once more in a whole run of its own.
// --through-menu plays through the loading screen and the menu instead, with the
// stage stored as the one reached (the script's times are then those of such a
// run).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AttemptPool.h"
#include "PressPlan.h"
#include "StageSearch.h"

namespace fs = std::filesystem;
using namespace solver;

namespace {

// How long an attempt may run: the stage begins at 0.1 s of a direct start.
constexpr double kStageSeconds = 12;

int usage() {
    std::fprintf(stderr, "usage: solve_stage [--stages A-B] [--out DIR] [--jobs J] [--budget N] [--sticky]\n"
                         "       solve_stage --play N \"DOWN-UP DOWN-UP ...\"|@SCRIPT [--seconds S] [--sticky] "
                         "[--through-menu]\n");
    return 2;
}

bool parsePlan(const std::string& text, PressPlan& plan) {
    std::istringstream in(text);
    std::string pair;
    std::vector<Press> presses;
    while (in >> pair) {
        const auto dash = pair.find('-');
        if (dash == std::string::npos) return false;
        try {
            presses.push_back({std::stod(pair.substr(0, dash)), std::stod(pair.substr(dash + 1))});
        } catch (const std::exception&) {
            return false;
        }
        if (presses.back().up <= presses.back().down) return false;
    }
    plan = PressPlan(presses);
    return !plan.empty();
}

void printResult(const AttemptResult& r) {
    std::printf("%s: %s", r.won ? "WON" : "not won", r.ending.c_str());
    if (r.won) std::printf(" at %.2f s", r.winTime);
    std::printf(", drop at %.2f s, %d crack(s), closest %.2f m to the pan, stored Stage %d\n", r.dropTime, r.cracks,
                r.closest, r.storedStage);
}

std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1, last = 20, jobs = 6, budget = 3000, playStage = 0, probeStage = 0;
    double seconds = 0;
    bool sticky = false, throughMenu = false;
    std::string out = "tests/data/stages", planText;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--stages") {
            const std::string v = value();
            const auto dash = v.find('-');
            first = std::atoi(v.c_str());
            last = dash == std::string::npos ? first : std::atoi(v.c_str() + dash + 1);
        } else if (a == "--out") {
            out = value();
        } else if (a == "--jobs") {
            jobs = std::atoi(value().c_str());
        } else if (a == "--budget") {
            budget = std::atoi(value().c_str());
        } else if (a == "--sticky") {
            sticky = true;
        } else if (a == "--through-menu") {
            throughMenu = true;
        } else if (a == "--seconds") {
            seconds = std::atof(value().c_str());
        } else if (a == "--probe") {
            probeStage = std::atoi(value().c_str());
            planText = value();
        } else if (a == "--play") {
            playStage = std::atoi(value().c_str());
            planText = value();
        } else {
            return usage();
        }
    }
    if (first < 1 || last < first || jobs < 1) return usage();

    const fs::path work = fs::temp_directory_path() / ("solve_stage." + std::to_string(::getpid()));
    fs::create_directories(work);
    AttemptPool pool(work, jobs);
    StageSetup setup;
    setup.executable = fs::path(argv[0]);
    setup.sticky = sticky;

    int status = 0;
    if (probeStage > 0) {
        std::ifstream in(planText);
        if (!in) return usage();
        std::vector<PressPlan> plans;
        std::vector<std::string> texts;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            PressPlan plan;
            if (!parsePlan(line, plan)) {
                std::fprintf(stderr, "solve_stage: %s: not a plan: %s\n", planText.c_str(), line.c_str());
                return 2;
            }
            plans.push_back(plan);
            texts.push_back(line);
        }
        setup.stage = probeStage;
        setup.seconds = seconds > 0 ? seconds : 16;
        setup.stopEarly = true;
        const std::vector<AttemptResult> results = pool.run(setup, plans);
        for (std::size_t i = 0; i < results.size(); ++i) {
            nlohmann::json j = results[i].toJson();
            j["plan"] = texts[i];
            std::printf("%s\n", j.dump().c_str());
        }
        fs::remove_all(work);
        return 0;
    }
    if (playStage > 0) {
        PressPlan plan;
        if (!planText.empty() && planText[0] == '@') {
            std::ifstream in(planText.substr(1));
            if (!in) return usage();
            std::ostringstream text;
            text << in.rdbuf();
            setup.script = text.str();
            // The script's last line says when the player is done.
            double last = 0;
            std::istringstream lines(setup.script);
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line[0] != '#') last = std::max(last, std::atof(line.c_str()));
            }
            plan = PressPlan({{0, last}});
        } else if (!parsePlan(planText, plan)) {
            return usage();
        }
        setup.stage = playStage;
        setup.throughMenu = throughMenu;
        setup.seconds = seconds > 0 ? seconds : kStageSeconds;
        setup.stopEarly = false;
        const AttemptResult r = pool.runOne(setup, plan);
        double next = 0;
        for (const EggSample& s : r.path) {
            if (s.t + 1e-6 < next) continue;
            std::printf("  %6.2f  x %6.2f  y %6.2f\n", s.t, s.x, s.y);
            next = s.t + 0.1;
        }
        printResult(r);
        fs::remove_all(work);
        return r.won ? 0 : 1;
    }

    fs::create_directories(out);
    for (int n = first; n <= last; ++n) {
        const auto started = std::chrono::steady_clock::now();
        const long before = pool.attempts();
        setup.stage = n;
        setup.seconds = kStageSeconds;
        setup.stopEarly = true;
        StageSearch search(pool, setup, static_cast<int>(before) + budget, static_cast<unsigned>(n));
        const auto dropWin = search.dropOnlyWin();
        if (n >= 2 && dropWin) {
            std::printf("stage %d: the drop alone wins it (%s at %.2f s)\n", n, dropWin->plan.describe().c_str(),
                        dropWin->result.winTime);
            status = 1;
            continue;
        }
        auto found = n == 1 && dropWin ? dropWin : search.solve();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!found) {
            std::printf("stage %d: no win in %ld attempts (%.1f s)\n", n, pool.attempts() - before, took);
            status = 1;
            continue;
        }
        // The replay runs a little past the win, and must see it without the early stop.
        const double runFor = std::ceil((found->result.winTime + 0.15) * 10) / 10;
        StageSetup replay = setup;
        replay.seconds = runFor;
        replay.stopEarly = false;
        const AttemptResult check = pool.runOne(replay, found->plan);
        if (!check.won || check.storedStage != n + 1) {
            std::printf("stage %d: the plan %s did not win again in a full run\n", n, found->plan.describe().c_str());
            status = 1;
            continue;
        }
        const fs::path file = fs::path(out) / ("Stage" + std::to_string(n) + ".input");
        std::ofstream f(file, std::ios::trunc);
        f << "# Stage " << n << ": won at " << fixed(check.winTime, 2) << " s with " << found->plan.presses().size()
          << " press(es); found by solve_stage in " << (pool.attempts() - before) << " attempts\n";
        if (sticky) f << "# sticky\n";
        f << "# seconds " << fixed(runFor, 1) << "\n" << found->plan.script();
        std::printf("stage %d: won at %.2f s with %s (%ld attempts, %.1f s) -> %s\n", n, check.winTime,
                    found->plan.describe().c_str(), pool.attempts() - before, took, file.c_str());
        std::fflush(stdout);
    }
    fs::remove_all(work);
    return status;
}
