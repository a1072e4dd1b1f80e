#!/usr/bin/env python3
"""Writes docs/stages.md: a contact sheet of all 205 stages, a plot of difficulty
and tolerance against the stage number, and the figures per world and per stage.

    tools/stage_report.py [--build build] [--table docs/stages.json]

It reads the table that `solve_stage --measure` writes, takes a small picture of
every stage with `sunnyside --stage N --headless --screenshot` (the hand waiting,
0.7 s in), tiles them a world to a sheet with ImageMagick's montage and draws the
plot with gnuplot (both Debian packages: `scripts/install-deps.sh --report`).
Everything it makes goes to docs/stages/ and docs/stages.md.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGES = 205
FAIR = 0.1 - 1e-6
SHOT_SIZE = "270x480"  # taken at this size, shown at a third of it
TILE = "90x160"


def worlds():
    with open(os.path.join(ROOT, "tools", "make_stages", "stages.json")) as f:
        listed = json.load(f).get("worlds", [])
    return sorted(listed, key=lambda w: w["first"]) or [{"name": "Stages", "first": 1}]


def world_of(n, ws):
    name = ws[0]["name"]
    for w in ws:
        if w["first"] <= n:
            name = w["name"]
    return name


def shoot(game, n, folder, data):
    out = os.path.join(folder, "s%03d.png" % n)
    subprocess.run([game, "--headless", "--stage", str(n), "--screenshot", out, "--at", "0.7", "--size", SHOT_SIZE,
                    "--data-dir", os.path.join(data, str(n)), "--offline", "--mute"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return out


def sheets(shots, ws, out_dir):
    made = []
    for i, w in enumerate(ws):
        last = ws[i + 1]["first"] - 1 if i + 1 < len(ws) else STAGES
        stages = list(range(w["first"], last + 1))
        name = "sheet-%02d-%s.png" % (i + 1, w["name"].lower())
        path = os.path.join(out_dir, name)
        args = ["montage"]
        for n in stages:
            args += ["-label", str(n), shots[n]]
        args += ["-tile", "10x", "-geometry", TILE + "+2+2", "-pointsize", "10", "-background", "#f4f1ea",
                 "-colors", "96", "PNG8:" + path]
        subprocess.run(args, check=True)
        made.append((w["name"], stages, name))
    return made


# One colour per world, in their order.
COLOURS = ["#4a9a3a", "#3a70c0", "#c07a2a", "#2aa0a0", "#404080", "#8a5a30", "#5a7a3a", "#7090b0", "#b04a3a",
           "#c03a8a", "#707070", "#9a9a20"]


def difficulty(r):
    return 1.0 - r["winShare"]


def plot(rows, ws, out_dir):
    """curve.png: difficulty, presses and tolerance against the stage number, each
    world in its own colour with the whole game's running mean over it; worlds.png:
    one small plot per world over its stage slots, so its staircase shows."""
    by_world = {}
    for r in rows:
        by_world.setdefault(world_of(r["stage"], ws), []).append(r)
    files = []
    for i, w in enumerate(ws):
        data = os.path.join(out_dir, "world%02d.dat" % i)
        with open(data, "w") as f:
            for r in by_world.get(w["name"], []):
                f.write("%d %d %.4f %.4f %d\n" % (r["stage"], r["stage"] - w["first"] + 1, difficulty(r),
                                                  r["tolerance"], r["presses"]))
        files.append(data)
    game = os.path.join(out_dir, "game.dat")
    with open(game, "w") as f:
        window = []
        for r in rows:
            window = (window + [difficulty(r)])[-20:]
            f.write("%d %.4f\n" % (r["stage"], mean(window)))

    def per_world(column, style, extra=""):
        return ", \\\n     ".join(
            "'%s' using 1:%d %s with %s lc rgb '%s' %s" % (
                files[i], column, extra, style, COLOURS[i % len(COLOURS)],
                "title '%s'" % w["name"] if column == 3 else "notitle")
            for i, w in enumerate(ws))

    borders = "\n".join("set arrow from %d, graph 0 to %d, graph 1 nohead lc rgb '#bbbbbb' dt 2" %
                         (w["first"] - 0.5, w["first"] - 0.5) for w in ws[1:])
    curve = os.path.join(out_dir, "curve.png")
    script = """
set terminal png size 1000,760 font ",10"
set output '%(png)s'
set multiplot layout 3,1 margins 0.07,0.86,0.06,0.95 spacing 0,0.07
set xrange [0:206]
set xtics 20
set grid xtics ytics
%(borders)s
set key outside right top box
set title 'Difficulty: share of 200 random plans that lose (one line per world; black: the last 20 stages on average)'
set ylabel '1 - win share'
set yrange [0:1.02]
plot %(difficulty)s, \\
     '%(game)s' using 1:2 with lines lw 3 lc rgb '#000000' title 'running mean'
unset key
set title 'Presses of the kept winning plan (the drop included)'
set ylabel 'presses'
set yrange [0:*]
set ytics 1
plot %(presses)s
set title 'Tolerance of the narrowest press or release; below the red line (0.1 s) a stage is not fair'
set ylabel 'seconds'
set xlabel 'stage'
set yrange [0:0.65]
set ytics 0.1
set arrow from 0, 0.1 to 206, 0.1 nohead lc rgb '#c03030' lw 2 front
plot %(tolerance)s
unset multiplot
""" % {"png": curve, "borders": borders, "game": game,
       "difficulty": per_world(3, "linespoints pt 7 ps 0.6 lw 2"),
       "presses": per_world(5, "steps lw 2"),
       "tolerance": per_world(4, "points pt 7 ps 0.7")}
    subprocess.run(["gnuplot"], input=script.encode(), check=True)

    worlds_png = os.path.join(out_dir, "worlds.png")
    cols = 5
    rows_n = (len(ws) + cols - 1) // cols
    panels = []
    for i, w in enumerate(ws):
        panels.append("""
set title '%(name)s (%(first)d-)'
plot '%(data)s' using 2:5 axes x1y2 with steps lw 2 lc rgb '#a0a0a0' notitle, \\
     '%(data)s' using 2:3 with linespoints pt 7 ps 0.6 lw 2 lc rgb '%(colour)s' notitle
""" % {"name": w["name"], "first": w["first"], "data": files[i], "colour": COLOURS[i % len(COLOURS)]})
    script = """
set terminal png size 1000,%(height)d font ",9"
set output '%(png)s'
set multiplot layout %(rows)d,%(cols)d title 'Each world over its stage slots: difficulty (colour, 1 - win share, left axis) and presses of the kept plan (grey, right axis)'
set xrange [0:%(slots)d]
set yrange [0:1.05]
set xtics 5
set ytics 0.25 nomirror
set y2range [0:6.3]
set y2tics 0, 1, 6
set grid
%(panels)s
unset multiplot
""" % {"height": 260 * rows_n, "png": worlds_png, "rows": rows_n, "cols": cols, "panels": "".join(panels),
       "slots": max(len(v) for v in by_world.values()) + 1 if by_world else 21}
    subprocess.run(["gnuplot"], input=script.encode(), check=True)
    for f in files + [game]:
        os.remove(f)
    return "curve.png", "worlds.png"


def mean(values):
    return sum(values) / len(values) if values else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--table", default=os.path.join(ROOT, "docs", "stages.json"))
    args = parser.parse_args()

    with open(args.table) as f:
        rows = {r["stage"]: r for r in json.load(f)["stages"]}
    unmeasured = [n for n in range(1, STAGES + 1) if n not in rows]
    if len(unmeasured) == STAGES:
        sys.exit("%s: no figures at all; run solve_stage --measure first" % args.table)
    measured = rows
    rows = [rows[n] for n in range(1, STAGES + 1) if n in rows]
    ws = worlds()

    out_dir = os.path.join(ROOT, "docs", "stages")
    os.makedirs(out_dir, exist_ok=True)
    game = os.path.join(args.build, "sunnyside")
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            shots = dict(zip(range(1, STAGES + 1),
                             pool.map(lambda n: shoot(game, n, tmp, tmp), range(1, STAGES + 1))))
        made = sheets(shots, ws, out_dir)
    curve, per_world = plot(rows, ws, out_dir)

    lines = ["# The 205 stages", "",
             "Written by `tools/stage_report.py` from `docs/stages.json` (which `build/solve_stage --measure` "
             "writes); `make stage-report` makes both again. Do not edit by hand.", "",
             "![difficulty, presses and tolerance against the stage number](stages/%s)" % curve, "",
             "Difficulty is the share of a fixed budget of 200 random plans that lose the stage: the drop, then "
             "none to four flips at random moments; on a stage with a ledge every other plan drops, flips up to "
             "twice and then drags the resting egg, pulled 0.6 to 3.5 units in a random direction. Each world has "
             "its own colour, so the staircase inside a world shows as its own line, and the black line (the mean "
             "of the last 20 stages) shows the rise across the game. Presses are those of the kept winning plan. "
             "Tolerance is that plan's narrowest window, in seconds, in which one of its presses (or a drag's "
             "release or touch-down) may land and still win (the drop moves the whole plan, a flip moves alone; "
             "up to 0.3 s each way). Below the red line (0.1 s, three frames) a stage is not fair.", "",
             "![each world over its stage slots](stages/%s)" % per_world, "",
             "In the table, a drag is aimed exactly when its pull loses made 5 % longer or shorter, or turned 3° "
             "one way (the player has the aim's dots to go by).", "",
             "## Worlds", "",
             "| world | stages | mean presses | mean win share | least tolerance (s) | unfair | drop alone wins "
             "| variants not won | drags (of them aimed exactly) | not measured |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for name, stages, _ in made:
        rs = [measured[n] for n in stages if n in measured]
        if not rs:
            lines.append("| %s | %d-%d | - | - | - | - | - | - | - | %d |" % (name, stages[0], stages[-1],
                                                                             len(stages)))
            continue
        unfair = [r["stage"] for r in rs if r["stage"] > 1 and r["tolerance"] < FAIR]
        alone = [r["stage"] for r in rs if r["stage"] > 1 and r.get("dropAloneWins")]
        lost = [r["stage"] for r in rs if (r["blackOutEligible"] and not r["blackOutWon"]) or
                (r["stickyEligible"] and not r["stickyWon"])]
        drags = [d for r in rs for d in r.get("drags", [])]
        # A drag whose pull loses made a step longer or shorter, or turned a step one way.
        exact = [d for d in drags if min(d["pullShorter"], d["pullLonger"]) < 0.05 - 1e-9 or
                 min(d["turnLeftDegrees"], d["turnRightDegrees"]) < 3 - 1e-9]
        pull = "%d (%d)" % (len(drags), len(exact)) if drags else "-"

        def listed(ns):
            return "%d (%s)" % (len(ns), ", ".join(map(str, ns))) if ns else "0"

        lines.append("| %s | %d-%d | %.2f | %.3f | %.2f | %s | %s | %s | %s | %d |" % (
            name, stages[0], stages[-1], mean([r["presses"] for r in rs]), mean([r["winShare"] for r in rs]),
            min(r["tolerance"] for r in rs), listed(unfair), listed(alone), listed(lost), pull,
            len(stages) - len(rs)))
    lines += ["", "## Contact sheet", "",
              "Each stage as it starts: the hand waits with the egg, 0.7 s after `sunnyside --stage N`.", ""]
    for name, stages, sheet in made:
        lines += ["### %s (stages %d-%d)" % (name, stages[0], stages[-1]), "", "![%s](stages/%s)" % (name, sheet), ""]
    lines += ["## Every stage", ""]
    if unmeasured:
        lines += ["Not measured (no kept script of presses and drags): %s." %
                  ", ".join(str(n) for n in unmeasured), ""]
    lines += ["A drag is listed as its release's earlier / later frames, and how much shorter and longer (%) and "
              "how far turned right / left (degrees) its pull may be.", "",
              "| stage | world | presses | won at (s) | tolerance (s) | earlier / later (frames per press) | drag | "
              "random wins (drags) | black-out | sticky walls |",
              "|---|---|---|---|---|---|---|---|---|---|"]

    def variant(eligible, won):
        return ("won" if won else "**not won**") if eligible else "-"

    for r in rows:
        moves = " ".join("%d/%d" % (e, l) for e, l in zip(r["earlierFrames"], r["laterFrames"]))
        tol = "%.2f" % r["tolerance"]
        if r["stage"] > 1 and r["tolerance"] < FAIR:
            tol = "**%s**" % tol
        if r["stage"] > 1 and r.get("dropAloneWins"):
            tol += " (drop alone wins)"
        drag = " ".join("release %d/%d, pull -%d/+%d %%, turn %d/%d°" % (
            d["releaseEarlierFrames"], d["releaseLaterFrames"], round(100 * d["pullShorter"]),
            round(100 * d["pullLonger"]), round(d["turnRightDegrees"]), round(d["turnLeftDegrees"]))
            for d in r.get("drags", [])) or "-"
        random_wins = "%d/%d" % (r["randomWins"], r["randomPlans"])
        if r.get("randomDrags"):
            random_wins += " (%d/%d)" % (r["randomDragWins"], r["randomDrags"])
        lines.append("| %d | %s | %d | %.2f | %s | %s | %s | %s | %s | %s |" % (
            r["stage"], world_of(r["stage"], ws), r["presses"], r["winTime"], tol, moves, drag, random_wins,
            variant(r["blackOutEligible"], r["blackOutWon"]), variant(r["stickyEligible"], r["stickyWon"])))
    with open(os.path.join(ROOT, "docs", "stages.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("docs/stages.md")


if __name__ == "__main__":
    main()
