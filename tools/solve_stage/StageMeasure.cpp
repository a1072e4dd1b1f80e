/*
 * Puts numbers on how forgiving a winning press plan is and how hard its stage is, by playing
 * changed and random plans through the attempt pool and counting the wins. measure() drives it in
 * a fixed order: the tolerance around the plan, the egg's resting place on a ledge, the random
 * plans, whose drags start from that place, and last the black-out and sticky-wall variants. Plans
 * are played in batches, and a result is matched to its plan by index alone, so lists built side
 * by side must stay in step. Random plans come from seeds fixed per stage, and tolerances are
 * cached for the life of the process.
 */
#include "StageMeasure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "PlayerAim.h"
#include "StageSearch.h"

namespace solver {

namespace {

constexpr double kPi = 3.14159265358979323846;
// How long a run goes on after a random plan's last press (seconds).
constexpr double kPlayOut = 10.0;

// What a nearby plan changes of the winning one.
enum class Change { Moved, Released, TouchedDown, PullLength, PullTurn };

// The label of one nearby plan, pushed together with it so that both lists run in the same order.
// playTolerance() puts the unchanged plan in front of the others, so there probe k belongs to
// result k + 1.
struct Probe {
    std::size_t press;
    Change change;
    int side; // 0 earlier, shorter or turned right; 1 later, longer or turned left
    int step; // 1 ... the reach of that change
};

// The plans near `plan`, each with what it changes.
void nearby(const PressPlan& plan, std::vector<PressPlan>& plans, std::vector<Probe>& probes) {
    // A press without a drag yields 18 plans, 9 frames each way. A drag yields 74: the same 18,
    // then 36 that move its release or its touch-down alone, then 20 that change its pull.
    const std::size_t n = plan.presses().size();
    // The drop may come whenever the player likes, and the rest then follows
    // the egg: moving the drop moves the whole plan, a flip or a drag moves alone.
    auto moved = [&](std::size_t i, int k) {
        if (i > 0) return plan.shifted(i, k);
        PressPlan all = plan;
        for (std::size_t j = 0; j < n; ++j) all = all.shifted(j, k);
        return all;
    };
    auto add = [&](PressPlan p, std::size_t i, Change c, int side, int step) {
        plans.push_back(std::move(p));
        probes.push_back({i, c, side, step});
    };
    // The sign of k goes into `side` and its size into `step`: k = -4 is recorded as side 0, step
    // 4, the form in which reach() looks it up.
    auto addMoved = [&](std::size_t i, int k, int side) { add(moved(i, k), i, Change::Moved, side, std::abs(k)); };
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 1; k <= StageMeasure::kReach; ++k) {
            addMoved(i, -k, 0);
            addMoved(i, k, 1);
        }
        if (!plan.presses()[i].drag()) continue;
        for (int k = 1; k <= StageMeasure::kReach; ++k) {
            add(plan.released(i, -k), i, Change::Released, 0, k);
            add(plan.released(i, k), i, Change::Released, 1, k);
            add(plan.touchedDown(i, -k), i, Change::TouchedDown, 0, k);
            add(plan.touchedDown(i, k), i, Change::TouchedDown, 1, k);
        }
        // The length factors run from 0.95 down to 0.75 and from 1.05 up to 1.25, the turns from 3
        // to 15 degrees each way. A negative turn is side 0, which playTolerance() reports as
        // turnRight.
        for (int k = 1; k <= StageMeasure::kPullSteps; ++k) {
            add(plan.pulled(i, 1 - k * StageMeasure::kPullStep, 0), i, Change::PullLength, 0, k);
            add(plan.pulled(i, 1 + k * StageMeasure::kPullStep, 0), i, Change::PullLength, 1, k);
            add(plan.pulled(i, 1, -k * StageMeasure::kTurnStep), i, Change::PullTurn, 0, k);
            add(plan.pulled(i, 1, k * StageMeasure::kTurnStep), i, Change::PullTurn, 1, k);
        }
    }
}

// A press moved before a drag leaves the egg resting a little elsewhere on the
// ledge, and the player aims from there with the dots: the drag of `moved`
// pulled a step shorter or longer, or turned a step.
std::vector<PressPlan> reaimed(const PressPlan& moved, std::size_t drag) {
    // Each of the four plans changes one thing only, the length or the angle. One of them winning
    // is enough for playTolerance() to count the moved press as won.
    std::vector<PressPlan> plans;
    for (const auto& [scale, turn] :
         {std::pair{1 - StageMeasure::kPullStep, 0.0}, std::pair{1 + StageMeasure::kPullStep, 0.0},
          std::pair{1.0, -StageMeasure::kTurnStep}, std::pair{1.0, StageMeasure::kTurnStep}})
        plans.push_back(moved.pulled(drag, scale, turn));
    return plans;
}

} // namespace

nlohmann::json DragFigures::toJson() const {
    return {{"press", press},
            {"pullLength", pullLength},
            {"pullAngle", pullAngle},
            {"releaseEarlierFrames", releaseEarlier},
            {"releaseLaterFrames", releaseLater},
            {"downEarlierFrames", downEarlier},
            {"downLaterFrames", downLater},
            {"pullShorter", shorter},
            {"pullLonger", longer},
            {"turnLeftDegrees", turnLeft},
            {"turnRightDegrees", turnRight}};
}

nlohmann::json StageFigures::toJson() const {
    // Starting from an array makes a plan without drags come out as [] and not as null.
    nlohmann::json drags_ = nlohmann::json::array();
    for (const DragFigures& d : drags) drags_.push_back(d.toJson());
    nlohmann::json j = {{"stage", stage},
                        {"won", won},
                        {"presses", presses},
                        {"winTime", winTime},
                        {"dropAloneWins", dropAloneWins},
                        {"earlierFrames", earlier},
                        {"laterFrames", later},
                        {"drags", drags_},
                        {"tolerance", tolerance},
                        {"ledge", ledge},
                        {"randomPlans", randomPlans},
                        {"randomWins", randomWins},
                        {"randomDrags", randomDrags},
                        {"randomDragWins", randomDragWins},
                        {"winShare", winShare()},
                        {"fewestRandomPresses", fewestRandomPresses},
                        {"blackOutEligible", blackOutEligible},
                        {"blackOutWon", blackOutWon},
                        {"stickyEligible", stickyEligible},
                        {"stickyWon", stickyWon}};
    // These keys appear only when a plan other than the measured one was found for the variant.
    // They are absent when the variant is not eligible, when the measured plan wins it too, and
    // when the search came back empty.
    if (blackOutPlan) j["blackOutPlan"] = blackOutPlan->describe();
    if (stickyPlan) j["stickyPlan"] = stickyPlan->describe();
    return j;
}

// Unlike the list in playTolerance(), this one does not begin with `plan` itself, so its indices
// carry no offset.
std::vector<PressPlan> StageMeasure::neighbours(const PressPlan& plan) {
    std::vector<PressPlan> plans;
    std::vector<Probe> probes;
    nearby(plan, plans, probes);
    return plans;
}

std::vector<PressPlan> StageMeasure::randomPlans(int stage, int count, const LedgeRest& rest) {
    // The seed depends on the stage alone, so a stage meets the same tap plans each time and its
    // figures can be compared between measurements. Adding or reordering draws from this stream
    // changes the plans and with them the win share.
    std::mt19937 random(static_cast<unsigned>(stage) * 7919u + 17u);
    // The drags draw from a stream of their own, so the tap plans stay those
    // of a stage without a ledge.
    std::mt19937 dragRandom(static_cast<unsigned>(stage) * 104729u + 29u);
    const int drop = StageSearch::dropFrame();
    // With the drop at frame 22 and a window of 195 frames, `last` is 217, and flips start at
    // frames 27 to 217.
    const int last = drop + StageSearch::windowFrames();
    std::uniform_int_distribution<int> flips(0, 4), at(drop + 5, last), length(2, 30);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<PressPlan> plans;
    for (int i = 0; i < count; ++i) {
        std::vector<Press> presses = {{StageSearch::frameTime(drop), StageSearch::frameTime(drop + 4)}};
        // With a ledge, even indices are tap plans and odd ones drag plans. Of 200 plans that
        // makes 100 of each, and the 100 tap plans equal the first 100 of a stage without a ledge.
        if (!rest.ledge || i % 2 == 0) {
            for (int n = flips(random); n > 0; --n) {
                const int f = at(random);
                presses.push_back({StageSearch::frameTime(f), StageSearch::frameTime(f + length(random))});
            }
            plans.emplace_back(presses);
            continue;
        }
        // The drag's moment: soon after the egg comes to rest, as a player waits for it.
        const int dragAt = rest.at >= 0 ? StageSearch::frameOf(rest.at + 1.5 * unit(dragRandom))
                                        : drop + 30 + static_cast<int>((last - drop - 30) * unit(dragRandom));
        const int flipsBefore = std::uniform_int_distribution<int>(0, 2)(dragRandom);
        // The second condition keeps the range of the next draw valid: a drag at frame 31 or
        // sooner gets no flips before it.
        for (int n = 0; n < flipsBefore && dragAt - 4 > drop + 5; ++n) {
            const int f = std::uniform_int_distribution<int>(drop + 5, dragAt - 4)(dragRandom);
            const int len = std::uniform_int_distribution<int>(2, 30)(dragRandom);
            // The finger has to be up before the drag begins, so a flip ends at least two frames
            // ahead of it. For a drag at frame 60, a flip from frame 50 with length 20 is cut to
            // end at 58.
            presses.push_back({StageSearch::frameTime(f), StageSearch::frameTime(std::min(f + len, dragAt - 2))});
        }
        Press drag;
        drag.down = StageSearch::frameTime(dragAt);
        drag.x = std::clamp(rest.x, 0.02, 0.98);
        drag.y = std::clamp(rest.y, 0.02, 0.84);
        // A pull that stays on the screen, below the buttons' band: aimed at
        // the pan when the egg was seen resting, else in any direction.
        double dx = 0, dy = 0;
        // The aim works in world units with the egg as origin, while the rest is in viewport
        // units. Hence the egg's position is subtracted, each axis is scaled by the view's size,
        // and `left` and `bottom` are negative. The pull is divided by the same sizes on its way
        // back.
        if (rest.at >= 0) {
            AimView view;
            view.panX = (rest.panX - rest.x) * PressPlan::kViewWidth;
            view.panY = (rest.panY - rest.y) * PressPlan::kViewHeight;
            view.powerX = rest.powerX;
            view.powerY = rest.powerY;
            view.gravity = rest.gravity;
            view.left = -rest.x * PressPlan::kViewWidth;
            view.bottom = -rest.y * PressPlan::kViewHeight;
            view.width = PressPlan::kViewWidth;
            view.height = PressPlan::kViewHeight;
            view.solid = rest.solid;
            view.columns = AttemptResult::kSolidColumns;
            PlayerAim(view).pull(dragRandom, dx, dy);
            dx /= PressPlan::kViewWidth;
            dy /= PressPlan::kViewHeight;
        }
        // Runs only when no rest was seen. The first pull that ends inside the margins is taken;
        // if 20 tries all miss, the last one is kept and the clamp below shortens it.
        for (int tries = 0; tries < 20 && rest.at < 0; ++tries) {
            const double len = 0.6 + 2.9 * unit(dragRandom), angle = 2 * kPi * unit(dragRandom);
            dx = len * std::cos(angle) / PressPlan::kViewWidth;
            dy = len * std::sin(angle) / PressPlan::kViewHeight;
            const double ex = drag.x + dx, ey = drag.y + dy;
            if (ex > 0.02 && ex < 0.98 && ey > 0.02 && ey < 0.84) break;
        }
        // Clamps the end point and not the pull, so a pull that is cut on one axis also changes
        // its direction.
        dx = std::clamp(drag.x + dx, 0.02, 0.98) - drag.x;
        dy = std::clamp(drag.y + dy, 0.02, 0.84) - drag.y;
        const double pullTime = 0.15 + 0.45 * unit(dragRandom), hold = 0.05 + 0.25 * unit(dragRandom);
        // The finger travels in three equal steps and is at full pull when pullTime ends. The hold
        // of 0.05 to 0.3 s that follows leaves the release at the full pull.
        for (int k = 1; k <= 3; ++k)
            drag.moves.push_back({drag.down + pullTime * k / 3, drag.x + dx * k / 3, drag.y + dy * k / 3});
        drag.up = drag.down + pullTime + hold;
        presses.push_back(drag);
        plans.emplace_back(presses);
    }
    return plans;
}

// Plays the three drop-alone plans and, when presses come before the first drag, a fourth plan
// made of just those presses. All go in one batch, and the order of the results tells them apart.
LedgeRest StageMeasure::ledgeRest(const PressPlan& plan, bool* dropWins) {
    StageSearch search(pool_, setup_, 0);
    std::vector<PressPlan> plans = search.dropOnlyPlans();
    const std::size_t drops = plans.size();
    if (auto d = plan.firstDrag(); d && *d > 0) {
        // A drag that is the first press has nothing before it, so no fourth plan is added and the
        // tapped drop stands in.
        std::vector<Press> before(plan.presses().begin(), plan.presses().begin() + static_cast<long>(*d));
        plans.emplace_back(before);
    }
    // These runs also see what is solid around the resting egg, for the aim.
    StageSetup seeing = setup_;
    seeing.seeSolid = true;
    const std::vector<AttemptResult> results = pool_.run(seeing, plans);
    // Only the first `drops` results count here: the fourth plan may contain flips, so its win
    // says nothing about the drop alone.
    if (dropWins) {
        *dropWins = std::any_of(results.begin(), results.begin() + static_cast<long>(drops),
                                [](const AttemptResult& r) { return r.won; });
    }
    LedgeRest rest;
    for (const AttemptResult& r : results) rest.ledge = rest.ledge || r.ledge;
    // The kept plan's own way onto the ledge first, then the tapped drop.
    const AttemptResult* own = results.size() > drops ? &results.back() : &results.front();
    // The first of the two runs that saw the egg resting supplies all the values, so place, pan
    // and launcher figures belong to one moment. When neither did, `at` stays -1, which makes
    // randomPlans() pull in any direction.
    for (const AttemptResult* r : {own, &results.front()}) {
        if (r->restOnLedge < 0) continue;
        rest.at = r->restOnLedge;
        rest.x = r->restX;
        rest.y = r->restY;
        rest.panX = r->panX;
        rest.panY = r->panY;
        rest.powerX = r->powerX;
        rest.powerY = r->powerY;
        rest.gravity = r->gravity;
        rest.solid = r->solid;
        break;
    }
    return rest;
}

double StageMeasure::tolerance(const PressPlan& plan, StageFigures* figures) {
    // Each plan's tolerance on a setup is played once in a process: the
    // search's fairness check of a kept script and its measure after it ask
    // for the same.
    static std::map<std::string, StageFigures> known;
    // Every setting that tells two measurements apart belongs in this key. Stage 3 for 16 seconds
    // with only stopEarly set begins "3 16.000000 0001", and the plan's script follows on the next
    // line.
    const std::string key = std::to_string(setup_.stage) + " " + std::to_string(setup_.seconds) + " " +
                            std::to_string(setup_.blackOut) + std::to_string(setup_.sticky) +
                            std::to_string(setup_.throughMenu) + std::to_string(setup_.stopEarly) + "\n" +
                            plan.script();
    auto it = known.find(key);
    if (it == known.end()) {
        StageFigures f;
        // A losing plan is cached as well, with tolerance 0 and empty lists, so asking again costs
        // no attempts.
        f.tolerance = playTolerance(plan, f);
        it = known.emplace(key, std::move(f)).first;
    }
    const StageFigures& f = it->second;
    // Copies just the fields playTolerance() fills in; the caller's stage, ledge and random
    // figures keep their values.
    if (figures) {
        figures->won = f.won;
        figures->winTime = f.winTime;
        figures->presses = f.presses;
        figures->earlier = f.earlier;
        figures->later = f.later;
        figures->drags = f.drags;
        figures->tolerance = f.tolerance;
    }
    return f.tolerance;
}

// Plays the plan and its neighbours in one batch, gives lost moves of presses before the first
// drag a second chance with a new aim, then counts how far each change can go.
double StageMeasure::playTolerance(const PressPlan& plan, StageFigures& figuresOut) {
    StageFigures* figures = &figuresOut;
    const std::size_t n = plan.presses().size();
    std::vector<PressPlan> plans = {plan};
    std::vector<Probe> probes;
    nearby(plan, plans, probes);
    const std::vector<AttemptResult> results = pool_.run(setup_, plans);
    if (figures) {
        figures->won = results[0].won;
        figures->winTime = results[0].winTime;
        figures->presses = static_cast<int>(n);
    }
    // Without a winning plan there is nothing to measure around, so the per-press lists stay
    // empty.
    if (!results[0].won) return 0;
    std::map<std::tuple<std::size_t, Change, int, int>, bool> won;
    for (std::size_t k = 0; k < probes.size(); ++k)
        won[{probes[k].press, probes[k].change, probes[k].side, probes[k].step}] = results[k + 1].won;
    // A press moved before a drag that then loses still wins when the drag,
    // aimed again a step, does.
    if (const auto drag = plan.firstDrag()) {
        std::vector<PressPlan> again;
        std::vector<std::size_t> of;
        for (std::size_t k = 0; k < probes.size(); ++k) {
            // Only moves of presses ahead of the first drag that lost qualify. Each adds four
            // plans, and `of` remembers which probe they came from, since `again` no longer lines
            // up with `probes`.
            if (probes[k].change != Change::Moved || probes[k].press >= *drag || results[k + 1].won) continue;
            for (PressPlan& p : reaimed(plans[k + 1], *drag)) {
                again.push_back(std::move(p));
                of.push_back(k);
            }
        }
        const std::vector<AttemptResult> aimed =
            again.empty() ? std::vector<AttemptResult>() : pool_.run(setup_, again);
        for (std::size_t j = 0; j < aimed.size(); ++j) {
            const Probe& p = probes[of[j]];
            if (aimed[j].won) won[{p.press, p.change, p.side, p.step}] = true;
        }
    }
    // How many steps one way the stage is still won, counting from the plan.
    auto reach = [&](std::size_t i, Change c, int side) {
        int k = 0;
        // Stops at the first step that lost, so a win beyond a gap does not count: with steps 1, 2
        // and 4 won and 3 lost, the reach is 2. Past the last step played the lookup finds
        // nothing, which ends the count too.
        for (auto it = won.find({i, c, side, k + 1}); it != won.end() && it->second; it = won.find({i, c, side, k + 1}))
            ++k;
        return k;
    };
    double narrowest = 1e9;
    for (std::size_t i = 0; i < n; ++i) {
        const int earlier = reach(i, Change::Moved, 0), later = reach(i, Change::Moved, 1);
        // The added 1 is the plan's own frame. Two frames earlier and three later make 6 winning
        // frames, or 0.2 s; a press that wins at full reach both ways gives 19 / 30, about 0.63 s,
        // the most this can report.
        narrowest = std::min(narrowest, (earlier + later + 1) / 30.0);
        if (figures) {
            figures->earlier.push_back(earlier);
            figures->later.push_back(later);
        }
        if (!plan.presses()[i].drag()) continue;
        DragFigures d;
        d.press = static_cast<int>(i);
        double dx = 0, dy = 0;
        plan.pull(i, dx, dy);
        d.pullLength = std::hypot(dx, dy);
        d.pullAngle = std::atan2(dy, dx) * 180 / kPi;
        d.releaseEarlier = reach(i, Change::Released, 0);
        d.releaseLater = reach(i, Change::Released, 1);
        d.downEarlier = reach(i, Change::TouchedDown, 0);
        d.downLater = reach(i, Change::TouchedDown, 1);
        // Turns steps into the size of the change: three winning steps shorter become 0.15 of the
        // pull.
        d.shorter = reach(i, Change::PullLength, 0) * kPullStep;
        d.longer = reach(i, Change::PullLength, 1) * kPullStep;
        d.turnRight = reach(i, Change::PullTurn, 0) * kTurnStep;
        d.turnLeft = reach(i, Change::PullTurn, 1) * kTurnStep;
        // The release and touch-down windows narrow the tolerance as well. The pull's length and
        // angle do not, because they are not measured in time.
        narrowest = std::min(
            {narrowest, (d.releaseEarlier + d.releaseLater + 1) / 30.0, (d.downEarlier + d.downLater + 1) / 30.0});
        if (figures) figures->drags.push_back(d);
    }
    if (figures) figures->tolerance = narrowest;
    return narrowest;
}

// Plays the plan with exactly one of the two variant flags set, whatever setup_ holds. `eligible`
// comes from what the run reports, not from the flag asked for.
void StageMeasure::variant(const PressPlan& plan, bool blackOut, bool& eligible, bool& won,
                           std::optional<PressPlan>& found) {
    StageSetup setup = setup_;
    setup.blackOut = blackOut;
    setup.sticky = !blackOut;
    const AttemptResult r = pool_.runOne(setup, plan);
    eligible = blackOut ? r.blackOut : r.sticky;
    won = r.won;
    // `found` is left empty when the plan itself wins, so a filled `found` means the variant
    // needed another plan.
    if (!eligible || won) return;
    // A drag plan first tries its own drag moved and pulled a little.
    if (plan.firstDrag()) {
        const std::vector<PressPlan> near = neighbours(plan);
        const std::vector<AttemptResult> results = pool_.run(setup, near);
        // Takes the first win in the order of neighbours(), which begins with the smallest moves
        // of the drop, and not the widest or quickest one.
        for (std::size_t i = 0; i < near.size(); ++i) {
            if (!results[i].won) continue;
            won = true;
            found = near[i];
            return;
        }
    }
    // The search compares its budget with the pool's running total, so the attempts already made
    // are added to give it variantBudget_ of its own.
    StageSearch search(pool_, setup, static_cast<int>(pool_.attempts()) + variantBudget_,
                       static_cast<unsigned>(setup.stage));
    if (auto f = search.solve()) {
        won = true;
        found = f->plan;
    }
}

StageFigures StageMeasure::measure(const PressPlan& plan) {
    StageFigures f;
    f.stage = setup_.stage;
    tolerance(plan, &f);

    const LedgeRest rest = ledgeRest(plan, &f.dropAloneWins);
    f.ledge = rest.ledge;
    const std::vector<PressPlan> random = randomPlans(setup_.stage, kRandomPlans, rest);
    // Every random plan has time to play out after its last press.
    StageSetup randomSetup = setup_;
    // One length serves the whole batch, set by the plan that ends last. A plan ending at 8.25 s
    // needs 18.25 s, so the usual 16 is raised; a longer setup is never shortened.
    for (const PressPlan& p : random) randomSetup.seconds = std::max(randomSetup.seconds, p.end() + kPlayOut);
    const std::vector<AttemptResult> results = pool_.run(randomSetup, random);
    f.randomPlans = static_cast<int>(random.size());
    for (std::size_t i = 0; i < random.size(); ++i) {
        const bool drag = random[i].firstDrag().has_value();
        f.randomDrags += drag ? 1 : 0;
        if (!results[i].won) continue;
        ++f.randomWins;
        f.randomDragWins += drag ? 1 : 0;
        const int presses = static_cast<int>(random[i].presses().size());
        // 0 stands for no win yet, so the first winning plan has to replace it whatever its number
        // of presses.
        if (f.fewestRandomPresses == 0 || presses < f.fewestRandomPresses) f.fewestRandomPresses = presses;
    }

    variant(plan, true, f.blackOutEligible, f.blackOutWon, f.blackOutPlan);
    variant(plan, false, f.stickyEligible, f.stickyWon, f.stickyPlan);
    return f;
}

} // namespace solver
