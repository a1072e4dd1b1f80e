// Finds press timings that win the game's stages and keeps them as replayable
// input scripts.
//
//   solve_stage [--stages A-B] [--out DIR] [--jobs J] [--budget N] [--sticky] [--fresh]
//       For each stage: checks that the drop alone does not win it (from stage 2
//       on), keeps DIR/Stage<N>.input when it still wins fairly (unless
//       --fresh), else searches a winning plan whose every press may move a
//       frame earlier and later (a window of 0.1 s; --fair R, default 3, makes
//       R more searches for one; --fair 0 takes the first win and keeps any
//       winning script), and writes it with the shortest run length that still
//       sees the win ("# seconds S"). A kept script that drags to aim and wins
//       unfairly gives way to a wider drag near it (moved, pulled shorter or
//       longer, turned), if one wins more fairly. Exits 1 when a stage is left
//       unsolved, unfair or won by the drop alone. --and-measure measures each
//       stage right after (as --measure does, into --table), reusing what the
//       search already played.
//   solve_stage --measure [--stages A-B] [--out DIR] [--table FILE] [--budget N]
//       Measures the kept scripts, taps and drags: each press's tolerance (a
//       drag's release and touch-down also on their own, and how much its pull
//       may change), whether the drop alone wins, the share of 200 random plans
//       that win (random drags among them on a stage with a ledge), and the
//       black-out and sticky-wall variants (searching a plan for a variant its
//       script does not win); writes the table FILE (default docs/stages.json).
//   solve_stage --compare [--stages A-B] [--out DIR]
//       Plays each stage's kept plan, a few plans near its drag and six random
//       ones (drags among them on a stage with a ledge) from a shared start and
//       as whole runs, and fails if any outcome differs.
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
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AttemptPool.h"
#include "PressPlan.h"
#include "StageMeasure.h"
#include "StageSearch.h"
#include "StageWorkers.h"

namespace fs = std::filesystem;
using namespace solver;

namespace {

// How long an attempt may run: the stage begins at 0.1 s of a direct start.
constexpr double kStageSeconds = 12;
// A stage is fair when every press of its plan may land anywhere in a window
// of at least three frames; searches for a fairer plan are made this often.
constexpr double kFairTolerance = 0.1 - 1e-6;

int usage() {
    std::fprintf(
        stderr,
        "usage: solve_stage [--stages A-B] [--out DIR] [--jobs J] [--budget N] [--sticky] [--fresh] [--fair R]\n"
        "                   [--and-measure [--table FILE]]\n"
        "       solve_stage --measure [--stages A-B] [--out DIR] [--table FILE] [--budget N]\n"
        "       solve_stage --compare [--stages A-B] [--out DIR]\n"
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

std::string scriptFile(const std::string& out, int n) {
    return (fs::path(out) / ("Stage" + std::to_string(n) + ".input")).string();
}

std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How long to play a kept script: its "# seconds S" line, and time enough after
// its last press for a fling from a ledge to land.
double runSeconds(const std::string& text, const PressPlan& plan) {
    double seconds = kStageSeconds;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# seconds ", 0) == 0) seconds = std::max(seconds, std::atof(line.c_str() + 10) + 0.5);
    }
    if (plan.firstDrag()) seconds = std::max(seconds, plan.end() + 10);
    return seconds;
}

// Whether `plan` wins stage `setup.stage` in a whole run that goes a little past
// the win; the run's length comes back in `runFor`.
bool winsAgain(AttemptPool& pool, const StageSetup& setup, const PressPlan& plan, double& runFor,
               AttemptResult& check) {
    const AttemptResult first = pool.runOne(setup, plan);
    if (!first.won) return false;
    runFor = std::ceil((first.winTime + 0.15) * 10) / 10;
    StageSetup replay = setup;
    replay.seconds = runFor;
    replay.stopEarly = false;
    std::vector<AttemptResult> whole = pool.runWhole(replay, {plan});
    check = whole.front();
    return check.won && check.storedStage == setup.stage + 1;
}

// Writes `plan` as the kept script of stage n once it wins again in a whole
// run; true when it does and is fair.
bool keepScript(AttemptPool& pool, const StageSetup& setup, int n, const std::string& out, const PressPlan& plan,
                double tolerance, bool mustBeFair, long before, std::chrono::steady_clock::time_point started,
                bool sticky) {
    double runFor = 0;
    AttemptResult check;
    if (!winsAgain(pool, setup, plan, runFor, check)) {
        std::printf("stage %d: the plan %s did not win again in a whole run\n", n, plan.describe().c_str());
        return false;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string file = scriptFile(out, n);
    std::ofstream f(file, std::ios::trunc);
    f << "# Stage " << n << ": won at " << fixed(check.winTime, 2) << " s with " << plan.presses().size()
      << " press(es); found by solve_stage in " << (pool.attempts() - before) << " attempts\n";
    if (sticky) f << "# sticky\n";
    f << "# seconds " << fixed(runFor, 1) << "\n" << plan.script();
    std::printf("stage %d: won at %.2f s with %s, tolerance %.2f s (%ld attempts, %.1f s) -> %s\n", n, check.winTime,
                plan.describe().c_str(), tolerance, pool.attempts() - before, took, file.c_str());
    std::fflush(stdout);
    return !mustBeFair || tolerance >= kFairTolerance;
}

// Solves one stage and keeps its script; true when the stage has a kept
// winning script and the drop alone does not win it.
bool solveStage(AttemptPool& pool, StageSetup setup, int n, const std::string& out, int budget, bool fresh, bool sticky,
                unsigned fairRounds) {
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
        return false;
    }
    StageMeasure measure(pool, setup, 0);
    // A kept script that still wins, fairly, stays; a kept drag that wins
    // unfairly makes way for a wider drag near it.
    if (!fresh) {
        if (auto text = readText(scriptFile(out, n))) {
            double runFor = 0;
            AttemptResult check;
            const auto kept = PressPlan::fromScript(*text);
            StageSetup keptSetup = setup;
            if (kept) keptSetup.seconds = runSeconds(*text, *kept);
            if (kept && winsAgain(pool, keptSetup, *kept, runFor, check)) {
                StageMeasure keptMeasure(pool, keptSetup, 0);
                const double t = n == 1 || fairRounds == 0 ? 1.0 : keptMeasure.tolerance(*kept);
                if (t >= kFairTolerance) {
                    std::printf("stage %d: kept script still wins at %.2f s\n", n, check.winTime);
                    return true;
                }
                if (kept->firstDrag()) {
                    StageSearch near(pool, keptSetup, 0, static_cast<unsigned>(n));
                    std::optional<PressPlan> wider;
                    double widest = t;
                    for (const PressPlan& p : near.widerDrags(*kept, 3)) {
                        const double w = keptMeasure.tolerance(p);
                        if (w > widest) {
                            wider = p;
                            widest = w;
                        }
                    }
                    std::printf("stage %d: the kept drag wins within %.2f s only; %s\n", n, t,
                                wider ? ("a wider one within " + fixed(widest, 2) + " s").c_str()
                                      : "no wider drag near it");
                    if (wider)
                        return keepScript(pool, keptSetup, n, out, *wider, widest, true, before, started, sticky);
                    return false;
                }
            }
        }
    }
    // The widest single flip first; while the best plan so far needs a press
    // placed within less than kFairTolerance, a few searches for other plans.
    std::optional<StageSearch::Found> best =
        n == 1 && dropWin ? dropWin : (fairRounds > 0 ? search.widestSingleFlip() : search.solve());
    double bestTolerance = best ? (n == 1 ? 1.0 : measure.tolerance(best->plan)) : -1;
    for (unsigned round = 0; round < fairRounds && bestTolerance < kFairTolerance; ++round) {
        StageSearch again(pool, setup, static_cast<int>(pool.attempts()) + budget,
                          static_cast<unsigned>(n) + 1000 * round);
        auto found = again.solve();
        if (!found) break;
        const double t = measure.tolerance(found->plan);
        if (t > bestTolerance) {
            best = found;
            bestTolerance = t;
        }
    }
    if (!best) {
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("stage %d: no win in %ld attempts (%.1f s)\n", n, pool.attempts() - before, took);
        return false;
    }
    return keepScript(pool, setup, n, out, best->plan, bestTolerance, fairRounds > 0, before, started, sticky);
}

void printFailed(const std::vector<int>& failed, const char* what) {
    if (failed.empty()) return;
    std::string list;
    for (int n : failed) list += (list.empty() ? "" : ", ") + std::to_string(n);
    std::printf("%s: %s\n", what, list.c_str());
}

// Stages first..last, those whose kept script drags to aim first: their
// attempts play on for a fling and a landing, and there are more of them.
std::vector<int> slowestFirst(int first, int last, const std::string& out) {
    std::vector<int> drags, taps;
    for (int n = first; n <= last; ++n) {
        const auto text = readText(scriptFile(out, n));
        const auto plan = text ? PressPlan::fromScript(*text) : std::nullopt;
        (plan && plan->firstDrag() ? drags : taps).push_back(n);
    }
    drags.insert(drags.end(), taps.begin(), taps.end());
    return drags;
}

// Measures the kept script of stage n into `row`; true when the stage is won
// fairly, not by the drop alone, and under its eligible variants.
bool measureStage(AttemptPool& pool, StageSetup setup, int n, const std::string& out, int budget, nlohmann::json& row) {
    setup.stage = n;
    setup.stopEarly = true;
    const auto text = readText(scriptFile(out, n));
    const auto plan = text ? PressPlan::fromScript(*text) : std::nullopt;
    if (!plan) {
        std::printf("stage %d: no script of presses and drags in %s\n", n, scriptFile(out, n).c_str());
        return false;
    }
    setup.seconds = runSeconds(*text, *plan);
    StageMeasure measure(pool, setup, budget);
    const StageFigures f = measure.measure(*plan);
    row = f.toJson();
    std::string drags;
    for (const DragFigures& d : f.drags) {
        drags += ", drag release -" + std::to_string(d.releaseEarlier) + "/+" + std::to_string(d.releaseLater) +
                 " frames, pull -" + fixed(d.shorter * 100, 0) + "/+" + fixed(d.longer * 100, 0) + " %, turn " +
                 fixed(d.turnRight, 0) + "/" + fixed(d.turnLeft, 0) + " deg";
    }
    std::printf("stage %d: %s%s, %d press(es), tolerance %.2f s%s, %d of %d random plans win (%d of %d drags)%s%s\n", n,
                f.won ? "won" : "NOT WON", n > 1 && f.dropAloneWins ? ", WON BY THE DROP ALONE" : "", f.presses,
                f.tolerance, drags.c_str(), f.randomWins, f.randomPlans, f.randomDragWins, f.randomDrags,
                f.blackOutEligible ? (f.blackOutWon ? ", black-out won" : ", black-out NOT WON") : "",
                f.stickyEligible ? (f.stickyWon ? ", sticky walls won" : ", sticky walls NOT WON") : "");
    std::fflush(stdout);
    const bool fair = f.won && (n == 1 || (f.tolerance >= kFairTolerance && !f.dropAloneWins));
    return fair && (!f.blackOutEligible || f.blackOutWon) && (!f.stickyEligible || f.stickyWon);
}

// Measures the kept scripts of stages first..last side by side and writes
// their figures into the table at `table` (other stages' rows are kept).
int measureStages(const StageWorkers& workers, const StageSetup& setup, int first, int last, const std::string& out,
                  const std::string& table, int budget,
                  const std::function<bool(AttemptPool&, int)>& solveFirst = nullptr) {
    std::map<int, nlohmann::json> rows;
    if (auto text = readText(table)) {
        try {
            for (const auto& row : nlohmann::json::parse(*text).at("stages")) rows[row.at("stage").get<int>()] = row;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "solve_stage: %s: not a stage table (%s); it is written anew\n", table.c_str(),
                         e.what());
        }
    }
    std::vector<int> failed;
    const bool allWell = workers.run(
        slowestFirst(first, last, out),
        [&](AttemptPool& pool, int n, nlohmann::json& row) {
            const bool solved = !solveFirst || solveFirst(pool, n);
            return measureStage(pool, setup, n, out, budget, row) && solved;
        },
        rows, &failed);
    const int status = allWell ? 0 : 1;
    printFailed(failed, "stages unsolved, unfair, won by the drop alone or lost under a variant");
    nlohmann::json all = nlohmann::json::array();
    for (auto& [n, row] : rows) all.push_back(row);
    nlohmann::json doc = {{"about", "Written by solve_stage --measure: per stage, its kept plan's presses and win "
                                    "time, whether the drop alone wins, how many frames each press may come "
                                    "earlier or later and still win (up to 9), for each drag also its release and "
                                    "touch-down alone (frames) and how much shorter, longer (share of the pull) and "
                                    "turned (degrees) its pull may be, the narrowest of those windows of winning "
                                    "moments in seconds (tolerance), the share of a fixed budget of random plans "
                                    "that win (on a stage with a ledge every other one drags), and whether the "
                                    "stage, where it may be played as a black-out or sticky-wall stage, is won "
                                    "there too."},
                          {"stages", all}};
    fs::create_directories(fs::absolute(table).parent_path());
    std::ofstream(table, std::ios::trunc) << doc.dump(1) << "\n";
    std::printf("table: %s\n", table.c_str());
    return status;
}

// Plays each stage's kept plan and a few random ones twice, once from a shared
// start and once as whole runs, and reports any outcome that differs.
int compareStarts(AttemptPool& pool, StageSetup setup, int first, int last, const std::string& out) {
    int differ = 0, plays = 0;
    for (int n = first; n <= last; ++n) {
        setup.stage = n;
        setup.seconds = kStageSeconds;
        setup.stopEarly = true;
        std::optional<PressPlan> kept;
        if (auto text = readText(scriptFile(out, n))) {
            kept = PressPlan::fromScript(*text);
            if (kept) setup.seconds = runSeconds(*text, *kept);
        }
        // On a stage with a ledge, random drags too, and the kept drag let go
        // early, touched down late, pulled longer and turned.
        const LedgeRest rest = StageMeasure(pool, setup, 0).ledgeRest(kept.value_or(PressPlan()));
        std::vector<PressPlan> plans = StageMeasure::randomPlans(n, 6, rest);
        if (kept) {
            plans.insert(plans.begin(), *kept);
            if (const auto d = kept->firstDrag()) {
                for (const PressPlan& p : {kept->released(*d, -3), kept->touchedDown(*d, 3), kept->pulled(*d, 1.1, 0),
                                           kept->pulled(*d, 1, 6)})
                    plans.push_back(p);
            }
        }
        for (const PressPlan& p : plans) setup.seconds = std::max(setup.seconds, p.end() + 10);
        const std::vector<AttemptResult> shared = pool.run(setup, plans);
        const std::vector<AttemptResult> whole = pool.runWhole(setup, plans);
        for (std::size_t i = 0; i < plans.size(); ++i) {
            ++plays;
            const AttemptResult &a = shared[i], &b = whole[i];
            const bool same = a.ran && b.ran && a.won == b.won && a.winTime == b.winTime && a.cracks == b.cracks &&
                              a.ending == b.ending && a.dropTime == b.dropTime && a.closest == b.closest &&
                              a.storedStage == b.storedStage;
            if (same) continue;
            ++differ;
            std::printf("stage %d, plan %s: shared start %s at %.3f s (%s), whole run %s at %.3f s (%s)\n", n,
                        plans[i].describe().c_str(), a.won ? "won" : "not won", a.winTime, a.ending.c_str(),
                        b.won ? "won" : "not won", b.winTime, b.ending.c_str());
        }
    }
    std::printf("%d of %d plays differ between a shared start and a whole run\n", differ, plays);
    return differ == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1, last = 205, jobs = 6, budget = 3000, playStage = 0, probeStage = 0;
    double seconds = 0;
    bool sticky = false, throughMenu = false, measure = false, fresh = false, compare = false, andMeasure = false;
    unsigned fairRounds = 3;
    std::string out = "tests/data/stages", planText, table = "docs/stages.json";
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
        } else if (a == "--compare") {
            compare = true;
        } else if (a == "--measure") {
            measure = true;
        } else if (a == "--and-measure") {
            andMeasure = true;
        } else if (a == "--fair") {
            fairRounds = static_cast<unsigned>(std::atoi(value().c_str()));
        } else if (a == "--fresh") {
            fresh = true;
        } else if (a == "--table") {
            table = value();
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
    if (compare) {
        status = compareStarts(pool, setup, first, last, out);
    } else if (measure && !andMeasure) {
        status = measureStages(StageWorkers(work, jobs), setup, first, last, out, table, budget);
    } else {
        auto solve = [&](AttemptPool& stagePool, int n) {
            return solveStage(stagePool, setup, n, out, budget, fresh, sticky, fairRounds);
        };
        if (andMeasure) {
            status = measureStages(StageWorkers(work, jobs), setup, first, last, out, table, budget, solve);
            fs::remove_all(work);
            return status;
        }
        std::map<int, nlohmann::json> none;
        std::vector<int> failed;
        auto solveOnly = [&](AttemptPool& p, int n, nlohmann::json&) { return solve(p, n); };
        const bool allWell = StageWorkers(work, jobs).run(slowestFirst(first, last, out), solveOnly, none, &failed);
        printFailed(failed, "stages unsolved, unfair or won by the drop alone");
        status = allWell ? 0 : 1;
    }
    fs::remove_all(work);
    return status;
}
