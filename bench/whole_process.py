#!/usr/bin/env python3
"""Whole-process timing of the game: start-up included, as a player or a tool
starting the binary sees it.

Measures, in alternating rounds so every ratio comes from one machine state:
  - `--help` next to /bin/true (the cost of starting the process at all);
  - a headless run that ends right after start-up (2 game-seconds), with its
    peak resident memory;
  - a headless run of stage 1 to its win with the kept input script, in a data
    folder as a player's is after the first run, and once more in an empty folder
    (the very first start: the settings database is made);
  - a headless run of stage 4 to its win followed by the bonus stage;
  - a windowed start-up to the first MENU state (on the display, or on an Xvfb
    server of its own when there is none), against its floor: the waits the
    start-up chain must take, i.e. the game time of that MENU state in a
    headless run with a fine frame step, where nothing else takes time.
Also counts the shared libraries the dynamic loader brings into `--help` and into
the headless start-up (its own report, LD_DEBUG=files).
Reports medians, game-seconds per wall-second, and the ratios. Writes JSON with
--json FILE for the goals table (bench/goals.py). With --vs GAME a second build of
the game (an older one, say) runs every case in turn with this one, and the ratios
this / that are taken pair by pair.

usage: whole_process.py [--build DIR] [--runs N] [--json FILE] [--vs GAME]
"""

import argparse
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
STAGES = os.path.join(SOURCE, "tests", "data", "stages")

# Stage 4's kept script wins it at about 14.4 s; the bonus stage follows and its
# 30 s timer and closing 4.5 s end by about 49 s.
STAGE1_SECONDS = 10.4
START_SECONDS = 2.0
BONUS_RUN_SECONDS = 50.0
# The first MENU state comes about 5.7 s after the start.
MENU_SECONDS = 6.5
GNU_TIME = "/usr/bin/time"
# The logs under "analytics" that the outside services' local stand-ins append to.
PLAYER_LOGS = ("app_services.jsonl", "attribution.jsonl", "game_analytics.jsonl", "social.jsonl")


def installed_copy(program, folder):
    """Copies the game `program` with the libraries beside it and its resource
    store into `folder`, each file written whole; returns the copy's program."""
    build = os.path.dirname(os.path.abspath(program))
    os.makedirs(folder)
    for name in os.listdir(build):
        path = os.path.join(build, name)
        if os.path.isfile(path) and (name == os.path.basename(program) or
                                     (name.startswith("lib") and ".so" in name)):
            shutil.copy2(path, folder)
    if os.path.isdir(os.path.join(build, "assets")):
        shutil.copytree(os.path.join(build, "assets"), os.path.join(folder, "assets"), symlinks=True)
    return os.path.join(folder, os.path.basename(program))


def fresh_data(root, stage):
    """A data folder whose stored progress is `stage`, left as the game leaves a
    player's folder: the settings database in write-ahead-log mode, its log folded
    back in at close and kept beside it empty, with the log's index; the cache
    folder and the services' logs. (A file in rollback-journal mode would be
    converted on every run, and a missing log, folder or service log made again:
    first-run costs that a player pays once.) The index is a file of the size the
    game leaves; whoever opens the database first rebuilds its contents. With
    `stage` None the folder is empty, as on a player's very first start."""
    folder = tempfile.mkdtemp(dir=root)
    if stage is None:
        return folder
    db = sqlite3.connect(os.path.join(folder, "settings.db"))
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID")
    db.execute("INSERT INTO settings VALUES ('Stage', 0, ?)", (stage,))
    db.commit()
    db.close()
    open(os.path.join(folder, "settings.db-wal"), "wb").close()
    with open(os.path.join(folder, "settings.db-shm"), "wb") as index:
        index.write(bytes(32768))
    # The folders and the service logs a run leaves, which every later run appends to.
    os.mkdir(os.path.join(folder, "cache"))
    os.mkdir(os.path.join(folder, "analytics"))
    for log in PLAYER_LOGS:
        open(os.path.join(folder, "analytics", log), "wb").close()
    return folder


def run_once(argv):
    """Wall seconds and CPU seconds of one run."""
    null = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
    begin = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - begin
    os.close(null)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("exit %d: %s" % (code, " ".join(argv)))
    return wall, usage.ru_utime + usage.ru_stime


def peak_mib(argv):
    """The peak resident MiB of one more run of `argv`, read by GNU time.

    A child's own peak counts the pages of the process it was started from: a child
    of this interpreter never reads below the interpreter's 15-odd MiB, whether it
    is forked or spawned. GNU time is small and forks the run itself, so the figure
    is the run's own."""
    with tempfile.NamedTemporaryFile("r", suffix=".peak") as out:
        null = os.open(os.devnull, os.O_RDWR)
        actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
        pid = os.posix_spawn(GNU_TIME, [GNU_TIME, "-f", "%M", "-o", out.name] + argv, os.environ,
                             file_actions=actions)
        os.waitpid(pid, 0)
        os.close(null)
        return int(out.read().split()[-1]) / 1024.0


def loaded_libraries(argv):
    """The shared libraries one run of `argv` loads, as the dynamic loader reports them."""
    env = dict(os.environ, LD_DEBUG="files")
    run = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    names = set()
    for line in run.stderr.splitlines():
        if "generating link map" in line and "file=" in line:
            names.add(line.split("file=", 1)[1].split()[0])
    return sorted(names)


def start_display():
    """A display for the windowed runs: $DISPLAY, else an Xvfb server of our own
    (returned so it can be stopped), else None.

    Our own server is told not to reset when its last client leaves: a server that
    does makes the next client wait for the reset (about 30 ms of keymaps and
    fonts made again), which no player's desktop does between two starts."""
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"], None
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None, None
    read_end, write_end = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        server.wait()
        return None, None
    return ":" + number, server


def first_menu_wall(argv, trace, env):
    """Wall seconds from spawning `argv` to the first MENU state in its trace file."""
    begin = time.perf_counter()
    game = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = None
    text = ""
    while seen is None and game.poll() is None:
        if os.path.exists(trace):
            with open(trace) as f:
                f.seek(len(text))
                text += f.read()
            if '"state":"MENU"' in text:
                seen = time.perf_counter() - begin
        time.sleep(0.001)
    game.wait()
    return seen


def menu_game_time(trace):
    with open(trace) as f:
        for line in f:
            if '"state":"MENU"' in line:
                return json.loads(line)["t"]
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--json")
    parser.add_argument("--vs", help="another build's sunnyside, run in turn with this one")
    args = parser.parse_args()
    game = os.path.join(args.build, "sunnyside")
    for program in [game] + ([args.vs] if args.vs else []):
        if not os.access(program, os.X_OK):
            sys.exit("no game at " + program + " (make build first)")
    true = shutil.which("true") or "/bin/true"
    root = tempfile.mkdtemp(prefix="sunnyside-whole-process-")
    # Each build runs from a copy of itself, as a game is run once installed: a
    # library the linker wrote piece by piece is slower to map than the same bytes
    # written whole (about 1.06x a headless run on this machine), and the two builds
    # compared should not differ in that.
    game = installed_copy(game, os.path.join(root, "game"))
    vs_name = args.vs
    if args.vs:
        args.vs = installed_copy(args.vs, os.path.join(root, "vs"))

    def headless(program, stage, seconds, script=None):
        argv = [program, "--headless", "--seconds", str(seconds), "--data-dir", fresh_data(root, stage)]
        if script:
            argv += ["--input", os.path.join(STAGES, script)]
        return argv

    def game_cases(program):
        return {
            "help": lambda: [program, "--help"],
            "start": lambda: headless(program, 1, START_SECONDS),
            "stage1": lambda: headless(program, 1, STAGE1_SECONDS, "Stage1.input"),
            "stage1_first": lambda: headless(program, None, STAGE1_SECONDS, "Stage1.input"),
            "bonus": lambda: headless(program, 4, BONUS_RUN_SECONDS, "Stage4.input"),
        }

    cases = {"true": lambda: [true]}
    cases.update(game_cases(game))
    # The other build's runs go right after this one's, case by case.
    vs_cases = {name + "_vs": argv for name, argv in game_cases(args.vs).items()} if args.vs else {}
    order = [name for name in cases]
    for name in vs_cases:
        order.insert(order.index(name[:-3]) + 1, name)
    cases.update(vs_cases)
    samples = {name: [] for name in cases}

    def round_order(round_number):
        # With --vs the two builds take turns going first: whichever runs first in a
        # pair ran measurably slower (a few per cent, even for --help), which skewed
        # every ratio the same way.
        if round_number % 2 == 0 or not args.vs:
            return order
        turned = []
        for name in order:
            if name.endswith("_vs"):
                turned.insert(len(turned) - 1, name)
            else:
                turned.append(name)
        return turned

    menu_walls = []
    menu_walls_vs = []
    menu_floor = None
    display, server = start_display()
    try:
        for round_number in range(max(1, args.runs)):
            for name in round_order(round_number):
                samples[name].append(run_once(cases[name]()) + (peak_mib(cases[name]()),))
        libraries = {
            "help": loaded_libraries(cases["help"]()),
            "start": loaded_libraries(cases["start"]()),
            "true": loaded_libraries(cases["true"]()),
        }
        if args.vs:
            libraries["help_vs"] = loaded_libraries(cases["help_vs"]())
            libraries["start_vs"] = loaded_libraries(cases["start_vs"]())
        if display:
            floor_trace = os.path.join(root, "floor.jsonl")
            run_once([game, "--headless", "--frame-dt", "0.001", "--seconds", str(MENU_SECONDS), "--data-dir",
                      fresh_data(root, 1), "--trace", floor_trace])
            menu_floor = menu_game_time(floor_trace)
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            # One data folder for all windowed runs of a build, made by a first untimed
            # run, as a player's is there at every start but the first. With --vs the
            # other build's run follows each of this one's.
            builds = [(game, menu_walls)] + ([(args.vs, menu_walls_vs)] if args.vs else [])
            windowed = [[program, "--windowed", "--mute", "--seconds", str(MENU_SECONDS), "--data-dir",
                         fresh_data(root, 1)] for program, _ in builds]
            for i in range(max(1, args.runs) + 1):
                for b, (argv, (_, walls)) in enumerate(zip(windowed, builds)):
                    trace = os.path.join(root, "windowed%d-%d.jsonl" % (b, i))
                    wall = first_menu_wall(argv + ["--trace", trace], trace, env)
                    if i > 0 and wall is not None:
                        walls.append((wall, menu_game_time(trace)))
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(root, ignore_errors=True)

    def med(name, i):
        return statistics.median(s[i] for s in samples[name])

    def ratio(a, b, i=0):
        return statistics.median(x[i] / y[i] for x, y in zip(samples[a], samples[b]))

    result = {
        "runs": args.runs,
        "wall_s": {name: med(name, 0) for name in cases},
        "cpu_s": {name: med(name, 1) for name in cases},
        "peak_mib": {name: med(name, 2) for name in cases},
        "help_vs_true": ratio("help", "true"),
        "stage1_game_s_per_wall_s": STAGE1_SECONDS / med("stage1", 0),
        "stage1_first_game_s_per_wall_s": STAGE1_SECONDS / med("stage1_first", 0),
        "bonus_game_s_per_wall_s": BONUS_RUN_SECONDS / med("bonus", 0),
        # Play after start-up: the run's game time past start-up over its wall time past start-up.
        "stage1_after_startup_game_s_per_wall_s": (STAGE1_SECONDS - START_SECONDS)
        / max(1e-9, statistics.median(s[0] - t[0] for s, t in zip(samples["stage1"], samples["start"]))),
        "start_game_s_per_wall_s": START_SECONDS / med("start", 0),
        # The same by CPU time: what the figures are on a machine with a core to spare.
        "stage1_game_s_per_cpu_s": STAGE1_SECONDS / med("stage1", 1),
        "bonus_game_s_per_cpu_s": BONUS_RUN_SECONDS / med("bonus", 1),
        "help_vs_true_cpu": ratio("help", "true", 1),
        "libraries": {name: len(found) for name, found in libraries.items()},
    }
    if args.vs:
        result["vs"] = vs_name
        result["this_vs_that"] = {
            name: {"wall": ratio(name, name + "_vs"), "cpu": ratio(name, name + "_vs", 1),
                   "peak": ratio(name, name + "_vs", 2)}
            for name in game_cases(game)
        }
        result["that_help_vs_true"] = ratio("help_vs", "true")
    def menu_figures(runs, prefix):
        # Where the time over the floor goes: before the game's clock starts (process,
        # window and drawing set-up), and the frames the MENU state lands after its floor.
        walls = [wall for wall, _ in runs]
        result[prefix + "menu_windowed_wall_s"] = statistics.median(walls)
        result[prefix + "menu_windowed_vs_floor"] = statistics.median(walls) / menu_floor
        result[prefix + "menu_before_clock_s"] = statistics.median(wall - game for wall, game in runs)
        result[prefix + "menu_game_s"] = statistics.median(game for _, game in runs)
        result[prefix + "menu_windowed_worst_vs_floor"] = max(walls) / menu_floor
        # How many runs the MENU state reached on each frame (game time, ms).
        landed = {}
        for _, game in runs:
            landed[round(1000 * game)] = landed.get(round(1000 * game), 0) + 1
        result[prefix + "menu_game_ms_runs"] = dict(sorted(landed.items()))

    if menu_walls and menu_floor:
        result["menu_floor_s"] = menu_floor
        menu_figures(menu_walls, "")
        if len(menu_walls_vs) == len(menu_walls):
            menu_figures(menu_walls_vs, "that_")
            result["menu_windowed_this_vs_that"] = statistics.median(
                a[0] / b[0] for a, b in zip(menu_walls, menu_walls_vs))
    print("whole process, medians of %d alternating runs" % args.runs)
    print("  %-52s %9s %9s %9s" % ("", "wall ms", "cpu ms", "peak MiB"))
    labels = {
        "true": "/bin/true",
        "help": "sunnyside --help",
        "start": "headless start-up (%.1f game-s)" % START_SECONDS,
        "stage1": "headless stage 1 to its win (%.1f game-s)" % STAGE1_SECONDS,
        "stage1_first": "the same, very first start (no database)",
        "bonus": "headless stage 4 + bonus stage (%.0f game-s)" % BONUS_RUN_SECONDS,
    }
    for name in order:
        label = labels[name[:-3]] + " (--vs)" if name.endswith("_vs") else labels[name]
        print("  %-52s %9.1f %9.1f %9.1f" % (label, 1000 * med(name, 0), 1000 * med(name, 1), med(name, 2)))
    print("  --help / /bin/true (wall, pair by pair)      %.1fx" % result["help_vs_true"])
    print("  stage 1, start-up included                   %.0fx real time" % result["stage1_game_s_per_wall_s"])
    print("  stage 1, very first start (empty folder)     %.0fx real time" % result["stage1_first_game_s_per_wall_s"])
    print("  stage 1 after start-up                       %.0fx real time" % result["stage1_after_startup_game_s_per_wall_s"])
    print("  stage 4 and the bonus stage                  %.0fx real time" % result["bonus_game_s_per_wall_s"])
    print("  start-up alone                               %.0fx real time" % result["start_game_s_per_wall_s"])
    print("  by CPU time: stage 1 %.0fx, stage 4 + bonus %.0fx, --help / /bin/true %.1fx" %
          (result["stage1_game_s_per_cpu_s"], result["bonus_game_s_per_cpu_s"], result["help_vs_true_cpu"]))
    print("  shared libraries loaded: /bin/true %d, --help %d, headless start-up %d" %
          (result["libraries"]["true"], result["libraries"]["help"], result["libraries"]["start"]))
    if args.vs:
        print("  this build / %s, pair by pair (wall, cpu, peak):" % vs_name)
        for name, r in result["this_vs_that"].items():
            print("    %-42s %6.3fx %6.3fx %6.3fx" % (labels[name], r["wall"], r["cpu"], r["peak"]))
        print("    that build's --help / /bin/true (wall)     %.1fx; libraries: --help %d, headless start-up %d" %
              (result["that_help_vs_true"], result["libraries"]["help_vs"], result["libraries"]["start_vs"]))
    if "menu_windowed_vs_floor" in result:
        print("  windowed start-up to the first MENU state     %.3f s, its floor %.3f s: %.3fx" %
              (result["menu_windowed_wall_s"], result["menu_floor_s"], result["menu_windowed_vs_floor"]))
        for prefix, label in [("", "this build's"), ("that_", "that build's")]:
            if prefix + "menu_game_s" not in result:
                continue
            if prefix:
                print("    %-43s %.3f s: %.3fx; this / that, pair by pair %.3fx" %
                      (label, result["that_menu_windowed_wall_s"], result["that_menu_windowed_vs_floor"],
                       result["menu_windowed_this_vs_that"]))
            print("    %-43s %.1f ms before the game's clock, MENU at game time %.3f s" %
                  (label + " medians:", 1000 * result[prefix + "menu_before_clock_s"], result[prefix + "menu_game_s"]))
            print("    %-43s %s; the slowest run %.3fx" %
                  ("MENU's game time (ms) in how many runs:",
                   ", ".join("%d: %d" % item for item in result[prefix + "menu_game_ms_runs"].items()),
                   result[prefix + "menu_windowed_worst_vs_floor"]))
    else:
        print("  windowed start-up to the first MENU state     not measured (no display and no Xvfb)")
    if args.json:
        with open(args.json, "w") as out:
            json.dump(result, out, indent=1)


if __name__ == "__main__":
    main()
