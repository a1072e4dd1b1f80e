#!/usr/bin/env python3
"""The speed goals with the measured figure beside each: from the benchmarks'
JSON output (sunnyside_bench --benchmark_out=FILE) and the whole-process
measurements (whole_process.py --json FILE). Speed is measured, not asserted:
the table says where a figure stands against its goal and fails nothing.

usage: goals.py --bench-json FILE --process-json FILE
"""

import argparse
import json


def counters(bench, name):
    """The counters of the first benchmark whose name starts with `name`."""
    for b in bench.get("benchmarks", []):
        if b.get("name", "").startswith(name) and b.get("run_type", "iteration") == "iteration":
            return b
    return {}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench-json", required=True)
    parser.add_argument("--process-json", required=True)
    args = parser.parse_args()
    with open(args.bench_json) as f:
        bench = json.load(f)
    with open(args.process_json) as f:
        process = json.load(f)

    rows = []

    def row(goal, measured, target, better):
        if measured is None:
            rows.append((goal, "-", "not measured"))
            return
        met = measured >= target if better == "higher" else measured <= target
        rows.append((goal, "%.3g" % measured, "met" if met else "not met"))

    row("headless stage 1 process to its win, x real time (>= 1000)", process.get("stage1_game_s_per_wall_s"), 1000,
        "higher")
    row("stage 1 play after start-up, x real time (>= 3000)", process.get("stage1_after_startup_game_s_per_wall_s"),
        3000, "higher")
    row("stage 4 + bonus stage process, x real time (info: >= 1000)", process.get("bonus_game_s_per_wall_s"), 1000,
        "higher")
    row("stage 1 process, x real time by CPU time (info)", process.get("stage1_game_s_per_cpu_s"), 1000, "higher")
    row("--help / /bin/true, wall (<= 5)", process.get("help_vs_true"), 5, "lower")
    row("--help / /bin/true, CPU time (info)", process.get("help_vs_true_cpu"), 5, "lower")
    row("windowed start-up to the first MENU state / its floor (<= 1.02)", process.get("menu_windowed_vs_floor"),
        1.02, "lower")
    row("resident MiB after headless start-up (< 30)", process.get("peak_mib", {}).get("start"), 30, "lower")
    row("resident MiB of --help (info: <= 5; /bin/true %s)" % ("%.1f" % process["peak_mib"]["true"]
                                                          if "true" in process.get("peak_mib", {}) else "-"),
        process.get("peak_mib", {}).get("help"), 5, "lower")
    row("shared libraries a headless start-up loads (info: <= 10)", process.get("libraries", {}).get("start"), 10,
        "lower")
    eggs = counters(bench, "CurveBonusEggsInFlight")
    row("frame, 60 bonus eggs / 6 (<= 12)", eggs.get("x60/6"), 12, "lower")
    row("frame, 600 bonus eggs / 60 (<= 12)", eggs.get("x600/60"), 12, "lower")
    row("  the simulation's own step in those frames, 60 / 6 (info: its floor)", eggs.get("simulation_x60/6"), 12,
        "lower")
    row("  the simulation's own step in those frames, 600 / 60 (info)", eggs.get("simulation_x600/60"), 12, "lower")
    across = counters(bench, "CurveBonusEggsAcrossTheField")
    row("frame, 60 bonus eggs / 6, every row across the field (info)", across.get("x60/6"), 12, "lower")
    row("frame, 600 bonus eggs / 60, every row across the field (info)", across.get("x600/60"), 12, "lower")
    for size, target in (("1080/1920", 0.15), ("540/960", 0.07)):
        drawn = counters(bench, "DrawFrameOffscreen/" + size)
        row("drawn frame %s, share of 33 ms (<= %g)" % (size.replace("/", "x"), target),
            drawn.get("share_of_33ms_frame"), target, "lower")
    for size, target in (("1080/1920", 0.15), ("540/960", 0.07)):
        shown = counters(bench, "DrawFrameWindowSoftware/" + size)
        row("window drawn in software and shown %s, share of 33 ms (info: <= %g)" % (size.replace("/", "x"), target),
            shown.get("share_of_33ms_frame"), target, "lower")
    for name, label in (("CurveComponents", "components"), ("CurveRoutines", "routines"),
                        ("CurveEndingRoutines", "routines ending in one frame"),
                        ("CurveParticles", "particles"), ("CurveStageTemplates", "stage templates"),
                        ("CurveStageStoreTeardown", "store teardown, stage templates")):
        c = counters(bench, name)
        ratios = sorted(k for k in c if k.startswith("x"))
        for k in ratios:
            a, b = k[1:].split("/")
            row("%s, %s / %s (info: about 10)" % (label, a, b), c.get(k), 12, "lower")

    width = max(len(r[0]) for r in rows)
    print()
    print("%-*s  %9s  %s" % (width, "goal", "measured", ""))
    for goal, measured, verdict in rows:
        print("%-*s  %9s  %s" % (width, goal, measured, verdict))


if __name__ == "__main__":
    main()
