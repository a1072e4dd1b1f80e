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


def plot(rows, out_dir):
    data = os.path.join(out_dir, "curve.dat")
    with open(data, "w") as f:
        for r in rows:
            f.write("%d %.4f %.4f %d\n" % (r["stage"], r["winShare"], r["tolerance"], r["presses"]))
    png = os.path.join(out_dir, "curve.png")
    script = """
set terminal png size 900,420 font ",10"
set output '%s'
set xlabel 'stage'
set xrange [0:206]
set ylabel 'share of 200 random plans that win (easier is higher)'
set yrange [0:1]
set y2label 'tolerance of the narrowest press (s)'
set y2range [0:0.65]
set y2tics
set ytics nomirror
set key top right
set grid xtics
set xtics 20
set arrow from first 0, second 0.1 to first 206, second 0.1 nohead lc rgb '#c03030'
plot '%s' using 1:2 with linespoints pt 7 ps 0.5 lc rgb '#3060c0' title 'win share', \\
     '%s' using 1:3 axes x1y2 with points pt 5 ps 0.5 lc rgb '#e08020' title 'tolerance (fair at 0.1 s)'
""" % (png, data, data)
    subprocess.run(["gnuplot"], input=script.encode(), check=True)
    os.remove(data)
    return "curve.png"


def mean(values):
    return sum(values) / len(values) if values else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--table", default=os.path.join(ROOT, "docs", "stages.json"))
    args = parser.parse_args()

    with open(args.table) as f:
        rows = {r["stage"]: r for r in json.load(f)["stages"]}
    # The measure plays press plans only; a stage whose kept script drags to aim has no
    # figures yet and is listed as not measured.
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
    curve = plot(rows, out_dir)

    lines = ["# The 205 stages", "",
             "Written by `tools/stage_report.py` from `docs/stages.json` (which `build/solve_stage --measure` "
             "writes); `make stage-report` makes both again. Do not edit by hand.", "",
             "![difficulty and tolerance against the stage number](stages/%s)" % curve, "",
             "The blue line is the share of a fixed budget of 200 random press plans (the drop, then none to "
             "four flips at random moments) that win the stage: lower is harder. The orange points are the "
             "tolerance of the kept winning plan: the narrowest window, in seconds, in which one of its presses "
             "may land and still win (the drop moves the whole plan, a flip moves alone; up to 0.3 s each way). "
             "Below the red line (0.1 s, three frames) a stage is not fair.", "",
             "## Worlds", "",
             "| world | stages | mean presses | mean win share | least tolerance (s) | unfair | variants not won "
             "| not measured (drag-to-aim) |",
             "|---|---|---|---|---|---|---|---|"]
    for name, stages, _ in made:
        rs = [measured[n] for n in stages if n in measured]
        if not rs:
            lines.append("| %s | %d-%d | - | - | - | - | - | %d |" % (name, stages[0], stages[-1], len(stages)))
            continue
        unfair = [r["stage"] for r in rs if r["stage"] > 1 and r["tolerance"] < FAIR]
        lost = [r["stage"] for r in rs if (r["blackOutEligible"] and not r["blackOutWon"]) or
                (r["stickyEligible"] and not r["stickyWon"])]
        lines.append("| %s | %d-%d | %.2f | %.3f | %.2f | %d | %d | %d |" % (
            name, stages[0], stages[-1], mean([r["presses"] for r in rs]), mean([r["winShare"] for r in rs]),
            min(r["tolerance"] for r in rs), len(unfair), len(lost), len(stages) - len(rs)))
    lines += ["", "## Contact sheet", "",
              "Each stage as it starts: the hand waits with the egg, 0.7 s after `sunnyside --stage N`.", ""]
    for name, stages, sheet in made:
        lines += ["### %s (stages %d-%d)" % (name, stages[0], stages[-1]), "", "![%s](stages/%s)" % (name, sheet), ""]
    lines += ["## Every stage", ""]
    if unmeasured:
        lines += ["Not measured (their kept scripts drag to aim, which the measure does not play yet): %s." %
                  ", ".join(str(n) for n in unmeasured), ""]
    lines += [
              "| stage | world | presses | won at (s) | tolerance (s) | earlier / later (frames per press) | "
              "random wins | black-out | sticky walls |",
              "|---|---|---|---|---|---|---|---|---|"]

    def variant(eligible, won):
        return ("won" if won else "**not won**") if eligible else "-"

    for r in rows:
        moves = " ".join("%d/%d" % (e, l) for e, l in zip(r["earlierFrames"], r["laterFrames"]))
        tol = "%.2f" % r["tolerance"]
        if r["stage"] > 1 and r["tolerance"] < FAIR:
            tol = "**%s**" % tol
        lines.append("| %d | %s | %d | %.2f | %s | %s | %d/%d | %s | %s |" % (
            r["stage"], world_of(r["stage"], ws), r["presses"], r["winTime"], tol, moves, r["randomWins"],
            r["randomPlans"], variant(r["blackOutEligible"], r["blackOutWon"]),
            variant(r["stickyEligible"], r["stickyWon"])))
    with open(os.path.join(ROOT, "docs", "stages.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("docs/stages.md")


if __name__ == "__main__":
    main()
