#!/usr/bin/env python3
"""Writes stage layouts from modules under each world's theme, with the solver in the loop.

    generate_stages.py --stages A-B [--build DIR] [--jobs J] [--seed S] [--results DIR]
    generate_stages.py --collect [--results DIR]

A stage is built top down: the drop point, the world's upper modules (a ramp run,
a zig-zag, a water basin in its container, a magnet corridor, a coil, a gate, a
bumper wall, a sticky wall, a block), then a catcher (a swinging flipper or a
golden kicker) under the point where the upper part lets the egg go. The real
game, run headless by solve_stage --probe, then shows where the egg goes: the
drop alone, and the drop followed by one flip at every frame of a window. The pan
goes where a run of at least five neighbouring flip frames all land and the drop
alone does not; spikes go where the drop alone lands. The layout is kept only
when the game, replayed with the pan in place, wins with the middle flip and
with the flip moved two frames earlier or later, and the drop alone does not win.

Every stage has its own seed (the stage number and --seed), so a run writes the
same stages again. Kept stages go to the results folder as StageN.json (the
layout) and StageN.input (the winning script); --collect writes them into
tools/make_stages/generated.json and tests/data/stages/.
"""

import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
HAND_DRAWN = os.path.join(HERE, "stages.json")
GENERATED = os.path.join(HERE, "generated.json")
FIXTURES = os.path.join(ROOT, "tests", "data", "stages")

FPS = 30.0
DROP = "0.75-0.8833"      # the held press that lets the egg go
DROP_DOWN = 0.75
LIFT = 0.5                  # the stage sits this much above the frame's middle
PAN_Y = -7.4                # the pan's height (stage units)
PAN_RIM = PAN_Y + 0.5       # where a falling egg is measured against the pan
HALF_PAN = 0.75             # how far off the pan's middle an egg may cross its rim and still land
X_MAX = 4.3                 # pieces stay inside the frame
TOP = 3.2                   # above this the buttons sit
FLIP_HOLD = 0.25            # how long a flip press is held (seconds)
WINDOW = 2                  # frames a press may move either way and still win
PROBE_SECONDS = 16          # how long a probe plays the stage
# The solver's measure plays a stage for 12 s, or half a second past its script's
# "# seconds" when that is longer, and tries random taps up to 7.25 s: a kept plan
# taps by LAST_TAP and wins by WIN_BY, so its win can be measured. A stage of three
# presses (a kick or a second catcher) may win later, by LONG_WIN_BY: its script's
# length then covers the latest win of every press moved a little.
LAST_TAP = 7.0
WIN_BY = 11.5
LONG_WIN_BY = 15.0
MEASURED_SECONDS = 12.0


def won_in_time(r, by=MEASURED_SECONDS - 0.2):
    """Won, and soon enough for the solver's measure to see it."""
    return r["won"] and r.get("winTime") is not None and r["winTime"] <= by
HELD_TO_END = "0.75-%.1f" % (PROBE_SECONDS + 1)  # the drop press held through the whole probe


def frame_time(f):
    return (f + 0.5) / FPS


# ---------------------------------------------------------------- worlds

WORLDS = [
    # name, first stage, upper modules, catchers, first-stage hint
    ("Meadow", 1, ["ramp", "wall"], ["flipper"], None),
    ("Lab", 21, ["magnet", "coil", "ramp", "gate"], ["flipper", "flipper_stop", "ledge"], None),
    ("Kitchen", 41, ["ramp", "block", "cup", "zigzag", "wall"], ["kicker", "kicker", "flipper"],
     "Golden kickers kick\nwhen you tap"),
    ("Beach", 61, ["basin", "ramp", "basin", "wall"], ["flipper", "flipper_stop"],
     "The egg splashes\nthrough the pool"),
    ("Night", 81, ["spiked_ramp", "wall", "ramp", "block"], ["flipper", "kicker"],
     "Spikes on the ramp:\nflip before they bite"),
    ("Workshop", 101, ["sticky", "ramp", "block", "cup", "zigzag"], ["flipper", "kicker", "flipper_stop"],
     "Green walls stick\non sticky days"),
    ("Cliffs", 121, ["ledge", "ramp", "ledge", "wall"], ["ledge", "ledge", "flipper_stop"],
     "Egg on the grass?\nPull it back and let go"),
    ("Snow", 141, ["zigzag", "ramp", "cup", "wall", "block"], ["flipper", "flipper_stop", "kicker"],
     "Long slopes: wait\nfor the egg to arrive"),
    ("Factory", 161, ["coil", "gate", "cup", "magnet", "ramp"], ["kicker", "flipper"],
     "A coil powers all\nits magnets at once"),
    ("Sunset", 181, ["ramp", "basin", "magnet", "cup", "spiked_ramp", "sticky", "ledge", "zigzag", "block"],
     ["flipper", "kicker", "flipper_stop", "ledge"], "Everything at once:\ngood luck!"),
]

MAGNET_MODULES = {"magnet", "coil", "gate"}
POOL_SHARE = 0.5
SIMPLE = False  # --simple: one upper module and a catcher the egg rests on
HARD = False    # --hard: only stages a win of which takes more than one tap
ONLY_MODE = None  # --mode: every try of this kind
NO_LEDGE = False  # --no-ledge: the egg ends on a flipper or a kicker, never on a ledge to fling from

# The little pictures (Sprites/Props) that dress each world's stages; those of
# GROUND_PROPS stand on the backdrop's ground, the others float.
GROUND_PROPS = {"flower", "teapot", "shell", "starfish", "pine", "rock", "lantern", "screw"}
PROPS = {"Meadow": ["flower"], "Lab": ["beaker", "bolt"], "Kitchen": ["teapot"], "Beach": ["shell", "starfish"],
         "Night": ["star", "lantern", "star"], "Workshop": ["gear", "screw"], "Cliffs": ["pine", "rock"],
         "Snow": ["snowflake", "pine"], "Factory": ["gear", "lamp", "bolt"], "Sunset": ["balloon", "bird"]}


def world_of(n):
    w = WORLDS[0]
    for entry in WORLDS:
        if entry[1] <= n:
            w = entry
    return w


def stage_kind(n):
    """'water', 'magnet' or 'plain': fixed per stage, spread over every world."""
    name, first = world_of(n)[:2]
    i = n - first
    if name in ("Lab", "Factory"):
        return "plain" if i in (6, 13) else "magnet"
    if name == "Beach":
        return "plain" if i in (4, 9, 14) else "water"
    if i in (5, 14):
        return "water"
    if i in (9, 17):
        return "magnet"
    return "plain"


# ---------------------------------------------------------------- geometry

def corners(p):
    """The pieces' outlines as oriented boxes (centre, half sizes, angle)."""
    k = p["kind"]
    x, y = p["at"]
    a = math.radians(p.get("angle", 0))
    if k in ("plank", "ledge"):
        return [(x, y, p["len"] / 2, 0.15, a)]
    if k in ("wall", "sticky"):
        return [(x, y, 0.15, p["len"] / 2, a)]
    if k == "block":
        return [(x, y, p["size"] / 2, p["size"] / 2, a)]
    if k == "spikes":
        return [(x, y, p["len"] / 2, 0.15, a)]
    if k == "water":
        return [(x, y, p["w"] / 2 - 0.2, p["h"] / 2 - 0.1, 0)]
    if k == "magnet":
        return [(x, y, 0.4, 0.4, 0)]
    if k == "deco":
        return [(x, y, 0.4, 0.4, 0)]
    if k == "coil":
        return [(x + m["at"][0], y + m["at"][1], 0.4, 0.4, 0) for m in p["magnets"]] + [(x, y, p["w"] / 2, 0.2, 0)]
    if k == "flipper":
        d = -1 if p.get("side") == "left" else 1
        L = p["len"]
        # the whole swing: the paddle's reach in every direction it turns
        return [(x + d * L * 0.45, y, L * 0.5, L * 0.5 * 0.55, 0)]
    return []


def box_points(b):
    x, y, hw, hh, a = b
    c, s = math.cos(a), math.sin(a)
    return [(x + c * dx - s * dy, y + s * dx + c * dy) for dx, dy in ((-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh))]


def boxes_overlap(b1, b2, margin=0.0):
    p1, p2 = box_points(b1), box_points(b2)
    for poly in (p1, p2):
        for i in range(4):
            x1, y1 = poly[i]
            x2, y2 = poly[(i + 1) % 4]
            nx, ny = y2 - y1, x1 - x2
            l = math.hypot(nx, ny) or 1
            nx, ny = nx / l, ny / l
            a = [nx * px + ny * py for px, py in p1]
            b = [nx * px + ny * py for px, py in p2]
            if max(a) + margin < min(b) or max(b) + margin < min(a):
                return False
    return True


def inside_frame(b):
    return all(abs(px) <= X_MAX + 0.2 and -8.2 <= py <= TOP for px, py in box_points(b))


def clear_of(pieces, b, margin=0.15, skip=()):
    for i, p in enumerate(pieces):
        if i in skip or p.get("group") is not None and p.get("group") == b:
            continue
        for q in corners(p):
            if boxes_overlap(q, b, margin):
                return False
    return True


def path_near(paths, x, y, r):
    for path in paths:
        for _, px, py in path:
            if math.hypot(px - x, py - y) < r:
                return True
    return False


# ---------------------------------------------------------------- modules

class Builder:
    """Places one stage's pieces, module by module, keeping them apart."""

    def __init__(self, rng, n):
        self.rng = rng
        self.n = n
        self.pieces = []
        self.cup = False  # a kicker cup holds the egg until the first tap

    def fits(self, new, margin=0.25):
        """The new pieces lie inside the frame, `margin` clear of those placed."""
        boxes = [b for p in new for b in corners(p)]
        return all(inside_frame(b) for b in boxes) and all(clear_of(self.pieces, b, margin) for b in boxes)

    def add(self, new):
        if not self.fits(new):
            return False
        self.pieces.extend(new)
        return True


def r1(v):
    return round(v, 2)


def slope(b, x, y, toward, kind, lengths, angles):
    """A tilted piece of `kind` under the egg that runs it sideways, its low end toward
    `toward` (-1 left, +1 right) so the egg lands on its upper half; returns where it
    lets the egg go."""
    rng = b.rng
    L = rng.uniform(*lengths)
    ang = rng.uniform(*angles)
    cx = x + toward * (L * 0.3)
    cx = max(-X_MAX + L / 2, min(X_MAX - L / 2, cx))
    a = -ang if toward > 0 else ang
    p = {"kind": kind, "at": [r1(cx), r1(y)], "len": r1(L), "angle": r1(a)}
    if not b.add([p]):
        return None
    endx = cx + toward * (L / 2) * math.cos(math.radians(ang))
    endy = y - (L / 2) * math.sin(math.radians(ang))
    return endx + toward * 0.3, endy


def ramp(b, x, y, toward):
    """A plank under the egg that runs it sideways."""
    return slope(b, x, y, toward, "plank", (2.4, 3.6), (14, 22))


def ledge(b, x, y, toward):
    """A grassy ledge, tilted gently, that the egg rolls along (and may rest on to be flung)."""
    return slope(b, x, y, toward, "ledge", (2.4, 3.4), (14, 19))


def spiked_ramp(b, x, y, toward):
    """A ramp with spikes on its far end: the egg must be flipped before it rolls there."""
    rng = b.rng
    L = rng.uniform(3.2, 4.2)
    ang = rng.uniform(12, 18)
    cx = x + toward * (L * 0.3)
    cx = max(-X_MAX + L / 2, min(X_MAX - L / 2, cx))
    a = -ang if toward > 0 else ang
    ca, sa = math.cos(math.radians(ang)), math.sin(math.radians(ang))
    p = {"kind": "plank", "at": [r1(cx), r1(y)], "len": r1(L), "angle": r1(a)}
    # The spikes lie on the last fifth of the ramp, along it.
    sx = cx + toward * (L * 0.36) * ca
    sy = y - (L * 0.36) * sa + 0.2
    s = {"kind": "spikes", "at": [r1(sx), r1(sy)], "len": r1(L * 0.25), "angle": r1(a)}
    b.pieces.append(p)
    if not inside_frame(corners(p)[0]):
        b.pieces.pop()
        return None
    b.pieces.append(s)
    return None if True else (0, 0)  # the egg stays on it: the catcher must act on the ramp


def zigzag(b, x, y, toward):
    first = ramp(b, x, y, toward)
    if not first:
        return None
    nx, ny = first
    return ramp(b, nx, ny - 1.4, -toward) or first


def wall(b, x, y, toward):
    """A bumper wall beside the fall that bounces the egg back inward."""
    rng = b.rng
    L = rng.uniform(1.4, 2.4)
    wx = x + toward * rng.uniform(0.9, 1.4)
    p = {"kind": "wall", "at": [r1(wx), r1(y - 0.6)], "len": r1(L), "angle": r1(toward * rng.uniform(-12, 0))}
    b.add([p])
    return x, y


def sticky(b, x, y, toward):
    rng = b.rng
    L = rng.uniform(1.4, 2.2)
    wx = x - toward * rng.uniform(1.2, 1.8)
    p = {"kind": "sticky", "at": [r1(wx), r1(y - 0.4)], "len": r1(L)}
    b.add([p])
    return x, y


def block(b, x, y, toward):
    rng = b.rng
    s = rng.uniform(0.5, 0.8)
    bx = x + toward * rng.uniform(1.0, 1.8)
    p = {"kind": "block", "at": [r1(bx), r1(y - 0.3)], "size": r1(s), "angle": r1(rng.uniform(0, 45))}
    b.add([p])
    return x, y


def basin(b, x, y, toward):
    """A pool of water in its container: a sloping floor and a tall back wall, open
    on the low side. The egg splashes in and slides out at the low end."""
    rng = b.rng
    W = rng.uniform(2.0, 2.8)
    H = rng.uniform(0.8, 1.1)
    ang = rng.uniform(16, 20)
    cx = x + toward * (W * 0.2)
    cx = max(-X_MAX + W / 2 + 0.2, min(X_MAX - W / 2 - 0.2, cx))
    a = -ang if toward > 0 else ang
    drop = (W / 2) * math.sin(math.radians(ang))
    # Low enough that the back wall stays under the buttons' band.
    floor_y = min(y - 0.6, TOP - 0.3 - drop - H * 0.45 - (H + 0.6) / 2)
    back_x = cx - toward * (W / 2 + 0.1)
    lip_x = cx + toward * (W / 2 + 0.1)
    floor = {"kind": "plank", "at": [r1(cx), r1(floor_y)], "len": r1(W + 0.3), "angle": r1(a)}
    back = {"kind": "wall", "at": [r1(back_x), r1(floor_y + drop + H * 0.45)], "len": r1(H + 0.6)}
    water = {"kind": "water", "at": [r1(cx), r1(floor_y + H / 2 - 0.05)], "w": r1(W), "h": r1(H),
             "colour": rng.choice([1, 1, 1, 2, 3])}
    parts = [floor, back, water]
    if not b.fits(parts, 0.2):
        return None
    b.pieces.extend(parts)
    return lip_x + toward * 0.4, floor_y - drop


def magnet(b, x, y, toward):
    """A red North magnet beside the fall, pushing the egg away."""
    rng = b.rng
    mx = x - toward * rng.uniform(1.6, 2.6)
    mx = max(-X_MAX + 0.3, min(X_MAX - 0.3, mx))
    p = {"kind": "magnet", "at": [r1(mx), r1(y - rng.uniform(0.0, 1.5))], "pole": "north",
         "force": rng.choice([8, 10, 12, 15])}
    b.add([p])
    return x, y


def coil(b, x, y, toward):
    """A coil with two magnets that share its strength."""
    rng = b.rng
    cx = x - toward * rng.uniform(1.8, 2.6)
    cx = max(-X_MAX + 0.8, min(X_MAX - 0.8, cx))
    p = {"kind": "coil", "at": [r1(cx), r1(y - 0.8)], "w": 1.4, "force": rng.choice([8, 10, 12]),
         "magnets": [{"at": [-0.5, 0.45], "pole": "north"}, {"at": [0.5, 0.45], "pole": "north"}]}
    b.add([p])
    return x, y


def gate(b, x, y, toward):
    """A gate on the egg's way down; it switches on a blue South magnet low on the far side."""
    rng = b.rng
    g = {"kind": "gate", "at": [r1(x), r1(y - 0.6)], "w": 1.6, "h": 0.7}
    sx = -toward * rng.uniform(3.4, 4.1)
    s = {"kind": "magnet", "at": [r1(sx), r1(rng.uniform(-6.4, -5.0))], "pole": "south",
         "force": rng.choice([8, 10, 12])}
    if b.fits([g, s]):
        b.pieces.extend([g, s])
    return x, y


def cup(b, x, y, toward):
    """A golden kicker under the drop with a stop at its tip: the egg lies in it
    until a tap kicks it on."""
    # Straight under the hand, high up, so the egg does not fall far enough to crack.
    pieces = catcher(b, "kicker", x + toward * 0.3, min(y + 0.5, 2.6) if not b.pieces else y - 0.4)
    if not pieces or not b.add(pieces):
        return None
    b.cup = True
    return None


MODULES = {"cup": cup, "ramp": ramp, "ledge": ledge, "spiked_ramp": spiked_ramp, "zigzag": zigzag, "wall": wall,
           "sticky": sticky, "block": block, "basin": basin, "magnet": magnet, "coil": coil, "gate": gate}


def catcher(b, kind, x, y):
    """The last piece the egg meets before the pan, under the point where it comes
    down: a swinging flipper whose tip points outward (the egg rolls off it into
    the spikes unless flipped back in time), the same with a stop at the tip where
    the egg comes to rest until flipped, or a golden kicker that the egg lies on,
    against a stop at its low end, until kicked. Returns the pieces, or None when
    there is no room at any height near `y`."""
    rng = b.rng
    for dy in (0.0, -0.6, 0.6, -1.2, 1.2):
        got = catcher_at(b, kind, x, y + dy)
        if got and b.fits(got):
            return got
    return None


def catcher_at(b, kind, x, y):
    rng = b.rng
    if kind == "ledge":
        # A grassy ledge sloping gently toward the middle, with a lip at its low
        # end: the egg comes to rest against the lip, where it can be pulled back
        # and flung.
        toward = -1 if x > 0 else 1
        L = rng.uniform(2.2, 2.8)
        ang = rng.uniform(7, 10)
        cx = max(-X_MAX + L / 2, min(X_MAX - L / 2, x + toward * L * 0.15))
        a = -ang if toward > 0 else ang
        low_x = cx + toward * (L / 2) * math.cos(math.radians(ang))
        low_y = y - (L / 2) * math.sin(math.radians(ang))
        return [{"kind": "ledge", "at": [r1(cx), r1(y)], "len": r1(L), "angle": r1(a)},
                {"kind": "wall", "at": [r1(low_x + toward * 0.05), r1(low_y + 0.3)], "len": 0.8}]
    d = 1 if x > 0 else -1
    if abs(x) < 0.6:
        d = rng.choice([-1, 1])
    L = rng.uniform(2.2, 2.9)
    if kind == "kicker":
        # A kicker rests tilted up toward its tip after the first tap, so the egg
        # rolls to the pivot end, where the stop holds it; a kick throws it up and left.
        L *= 0.85
        px = max(-X_MAX + 0.5, min(X_MAX - L, x - L * 0.35))
        p = {"kind": "flipper", "at": [r1(px), r1(y)], "side": "right", "len": r1(L), "drive": "tween",
             "force": rng.choice([10, 12, 14, 16])}
        stop = {"kind": "wall", "at": [r1(px - 0.3), r1(y + 0.1)], "len": 0.7}
        return [p, stop]
    px = x - d * L * rng.uniform(0.35, 0.55)
    if abs(x) > 3.6:
        # The egg comes down by a side wall: a flipper reaching to the wall
        # catches it in the corner, the wall its stop.
        d = 1 if x > 0 else -1
        px = d * (X_MAX + 0.1) - d * 0.95 * L
        kind = "flipper"
    # The paddle's whole reach stays inside the frame.
    px = max(-X_MAX + 0.2 + (0.95 * L if d < 0 else 0), min(X_MAX - 0.2 - (0.95 * L if d > 0 else 0), px))
    if abs(px - x) > L * 0.9:
        return None
    side = "right" if d > 0 else "left"
    p = {"kind": "flipper", "at": [r1(px), r1(y)], "side": side, "len": r1(L)}
    if rng.random() < 0.5:
        p["speed"] = rng.choice([300, 350, 450, 500])
    out = [p]
    if kind == "flipper_stop":
        # Just outside the paddle's reach, so it swings past the stop.
        out.append({"kind": "wall", "at": [r1(px + d * (0.9 * L + 0.2)), r1(y - 0.5 * L + 0.2)], "len": 1.0})
    return out


# ---------------------------------------------------------------- the game in the loop

class Game:
    def __init__(self, build, jobs, work):
        self.build = build
        self.jobs = jobs
        self.work = work
        with open(HAND_DRAWN) as f:
            self.hand = json.load(f)
        self.filler = self.hand["stages"][0]

    def write_template(self, n, layout):
        """The candidate's template, in the build's resource store."""
        drawn = len(self.hand["stages"])
        stages = [self.filler] * (n - 1 - drawn) + [layout]
        path = os.path.join(self.work, "layouts.json")
        with open(path, "w") as f:
            json.dump({"stages": stages}, f)
        subprocess.run([os.path.join(self.build, "make_stages"), "--only", str(n), HAND_DRAWN, path,
                        os.path.join(self.build, "assets")], check=True, stdout=subprocess.DEVNULL)

    def probe(self, n, plans, seconds=PROBE_SECONDS):
        path = os.path.join(self.work, "plans.txt")
        with open(path, "w") as f:
            f.write("\n".join(plans) + "\n")
        out = subprocess.run([os.path.join(self.build, "solve_stage"), "--probe", str(n), path, "--jobs",
                              str(self.jobs), "--seconds", str(seconds)],
                             check=True, capture_output=True, text=True).stdout
        results = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
        for r in results:
            # stage units: the stage is lifted
            r["path"] = [(t, x, y - LIFT) for t, x, y in r["path"]]
        return results

    def play_scripts(self, n, scripts, seconds=PROBE_SECONDS):
        """Plays input scripts side by side (drags and all); the egg's path of each."""
        pending = list(enumerate(scripts))
        results = [None] * len(scripts)
        running = []
        while pending or running:
            while pending and len(running) < self.jobs:
                k, script = pending.pop(0)
                path = os.path.join(self.work, "drag%d.input" % k)
                with open(path, "w") as f:
                    f.write(script)
                proc = subprocess.Popen([os.path.join(self.build, "solve_stage"), "--play", str(n), "@" + path,
                                         "--seconds", str(seconds)], stdout=subprocess.PIPE, text=True)
                running.append((k, proc))
            k, proc = running.pop(0)
            text = proc.communicate()[0]
            path = []
            won = False
            for line in text.splitlines():
                parts = line.split()
                if len(parts) == 5 and parts[1] == "x" and parts[3] == "y":
                    path.append((float(parts[0]), float(parts[2]), float(parts[4]) - LIFT))
                if line.startswith("WON") and ("stored Stage %d" % (n + 1)) in line:
                    won = True
                    win_at = float(line.split(" at ")[1].split(" s")[0])
            results[k] = {"path": path, "won": won, "winTime": win_at if won else None}
        return results

    def replay(self, n, script, seconds, sticky=False):
        path = os.path.join(self.work, "replay.input")
        with open(path, "w") as f:
            f.write(script)
        args = [os.path.join(self.build, "solve_stage"), "--play", str(n), "@" + path, "--seconds", str(seconds)]
        if sticky:
            args.append("--sticky")
        out = subprocess.run(args, capture_output=True, text=True).stdout
        last = out.strip().splitlines()[-1] if out.strip() else ""
        return last.startswith("WON") and ("stored Stage %d" % (n + 1)) in last, last


def crossing(path, y_level):
    """Where the egg first comes down through height y_level, or None."""
    for (t0, x0, y0), (t1, x1, y1) in zip(path, path[1:]):
        if y0 >= y_level > y1:
            k = (y0 - y_level) / (y0 - y1)
            return x0 + k * (x1 - x0), t0 + k * (t1 - t0)
    return None


def plan_text(presses):
    return " ".join("%.4f-%.4f" % p for p in presses)


def script_of(presses):
    return "".join("%.4f down 0.50 0.30\n%.4f up\n" % p for p in presses)


DROP_PRESS = (0.75, 0.8833)


# ---------------------------------------------------------------- one stage

def step_of(n):
    """How hard stage n is meant to be, 0 (a world's first stages) up: each world
    climbs in steps of five stages, the fifth of each step a breather, and later
    worlds start higher."""
    name, first = world_of(n)[:2]
    i = n - first
    world_index = [w[0] for w in WORLDS].index(name)
    step = min(3, i // 5) + world_index // 2
    if i % 5 == 4:
        step -= 2
    return max(0, step)


# What a stage of each step asks of the player: its share of catchers the egg
# rests on, flippers that must hit it in passing, kicker cups (drop, kick, tap)
# and two catchers in series (drop, tap, tap).
MODES = ["rest", "pass", "cup", "series"]
MODE_WEIGHTS = [
    [1.0, 0.0, 0.0, 0.0],  # 0
    [0.7, 0.3, 0.0, 0.0],
    [0.4, 0.4, 0.1, 0.1],
    [0.3, 0.4, 0.15, 0.15],
    [0.2, 0.4, 0.2, 0.2],
    [0.15, 0.45, 0.2, 0.2],
    [0.1, 0.5, 0.2, 0.2],  # 6 and up
]


def mode_of(n, rng):
    name, first = world_of(n)[:2]
    weights = list(MODE_WEIGHTS[min(step_of(n), len(MODE_WEIGHTS) - 1)])
    if n < 41:
        weights[2] = 0.0  # kickers come with the kitchen
    if n == first or SIMPLE:
        return "rest"
    if HARD:
        weights = [0.0, 0.0, weights[2] or 0.0, 1.0]
    if ONLY_MODE:
        return ONLY_MODE
    return rng.choices(MODES, weights)[0]


def draft(n, rng, mode="rest"):
    """A layout without its pan: the drop point, the upper modules and the catcher's place."""
    name, first, uppers, catchers, _ = world_of(n)
    kind = stage_kind(n)
    b = Builder(rng, n)
    x = rng.uniform(-3.4, 3.4)
    end = [r1(x), 5.4]
    start = [6.5 if x > 0 else -6.5, 5.4]
    i = n - first
    # More modules as the world goes on, with a breather every fifth stage.
    world_index = [w[0] for w in WORLDS].index(name)
    count = 1 + min(3, i // 6 + world_index // 4)
    if i % 5 == 4:
        count = max(1, count - 1)
    if SIMPLE:
        count = 1
    if mode == "series":
        # Room below for two catchers, and time for three presses: at most the
        # module the stage is about, on a plain stage often none, so the egg
        # drops straight onto the first catcher.
        count = 1
    choices = list(uppers)
    if kind == "water" and "basin" not in choices:
        choices = ["basin"]
    if kind == "magnet" and not MAGNET_MODULES & set(choices):
        choices = ["magnet", "coil"]
    if kind != "magnet":
        choices = [c for c in choices if c not in MAGNET_MODULES] or ["ramp"]
    if kind != "water":
        choices = [c for c in choices if c != "basin"] or ["ramp"]
    # Half the water stages keep their pool by the pan instead: the egg lands
    # with a splash.
    pool = kind == "water" and (i != 0 or name != "Beach") and rng.random() < POOL_SHARE
    if pool:
        choices = [c for c in uppers if c not in MAGNET_MODULES and c != "basin"] or ["ramp"]
    mods = [rng.choice(choices) for _ in range(count)]
    if mode == "series" and kind == "plain" and i != 0 and rng.random() < 0.5:
        mods = []
    if i == 0 and uppers[0] in choices:
        # A world's first stage shows the thing its hint teaches.
        mods[0] = uppers[0]
    if kind == "water" and not pool and "basin" not in mods:
        mods[0] = "basin"
    if kind == "magnet" and not MAGNET_MODULES & set(mods):
        mods[-1] = rng.choice([m for m in ("magnet", "coil", "gate") if m in choices] or ["magnet"])
    if mode == "cup":
        # The water or the magnet the stage is about, then the cup the egg drops into.
        mods = [m for m in mods if m == "basin" or m in MAGNET_MODULES][:1] + ["cup"]
    y = rng.uniform(1.6, 2.4)
    toward = -1 if x > 0 else 1
    if rng.random() < 0.3:
        toward = -toward
    stays = False
    for m in mods:
        # Run the egg toward the middle when it would end by a side wall.
        if abs(x + toward * 3.0) > 3.0:
            toward = -toward
        got = MODULES[m](b, x, y, toward)
        if m == "spiked_ramp":
            stays = True
            break
        if b.cup:
            break
        if got:
            nx, ny = got
            if (nx, ny) != (x, y):
                x, y = nx, ny - 0.4
                toward = -toward if rng.random() < 0.6 else toward
        y -= 0.6
        if y < -2.0:
            break
    # The flipper that must be hit in passing comes once a world has warmed up;
    # its first stages hold the egg on the catcher until the tap.
    resting = [c for c in catchers if c != "flipper"] or ["flipper_stop"]
    resting = [c for c in resting if c != "ledge"] if mode == "series" or NO_LEDGE else resting
    catchers = ["flipper"] if mode == "pass" else resting
    layout = {"number": n, "start": start, "end": end, "pan": [30.0, PAN_Y], "pieces": b.pieces}
    if kind == "water":
        layout["water"] = True
    if pool:
        layout["_pool"] = True
    if kind == "magnet":
        layout["magnet"] = True
    return layout, b, stays, catchers


def solve_one(game, n, seed, tries=14, log=print):
    for attempt in range(tries):
        rng = random.Random(seed * 100003 + n * 7919 + attempt * 104729)
        mode = mode_of(n, rng)
        layout, b, stays, catchers = draft(n, rng, mode)
        if mode == "cup" and not b.cup:
            log("stage %d try %d: no room for the kicker cup" % (n, attempt))
            continue
        if layout.get("magnet") and not any(p["kind"] in ("magnet", "coil") for p in layout["pieces"]):
            continue
        if layout.get("water") and not layout.get("_pool") and not any(p["kind"] == "water" for p in layout["pieces"]):
            continue
        # Where does the upper part let the egg go? (the pan far away for now)
        game.write_template(n, layout)
        fixed = [DROP_PRESS]
        drop = game.probe(n, [DROP])[0]
        last = drop
        if b.cup:
            if drop["ending"] != "still" or not drop["path"]:
                log("stage %d try %d: the cup does not hold the egg (%s)" % (n, attempt, drop["ending"]))
                continue
            # Kick it soon after it settled: a stage of three presses has no time to spare.
            kick = frame_time(int((rest_time(drop["path"]) + 0.5) * FPS))
            fixed.append((kick, kick + FLIP_HOLD))
            # As hard a kick as it takes to throw the egg out of the cup.
            kicker = [p for p in layout["pieces"] if p.get("drive") == "tween"][0]
            for force in (10, 13, 16, 20, 24):
                kicker["force"] = force
                game.write_template(n, layout)
                last = game.probe(n, [plan_text(fixed)])[0]
                if last["ending"] != "still":
                    break
        catch_y = rng.uniform(-1.8, 0.4) if mode == "series" else rng.uniform(-4.6, -2.8)
        if stays:
            # The spiked ramp holds the egg: the catcher sits under its spikes' end.
            spikes = [p for p in layout["pieces"] if p["kind"] == "spikes"][-1]
            catch_y = min(catch_y, spikes["at"][1] - 1.4)
        after = [q for q in last["path"] if q[0] > fixed[-1][1]]
        c = crossing(after, catch_y + 0.6)
        if not c:
            log("stage %d try %d: the egg never comes down to the catcher (%s)" % (n, attempt, last["ending"]))
            continue
        cx, ct = c
        if abs(cx) > 4.4:
            log("stage %d try %d: the egg comes down by the side wall (x %.1f)" % (n, attempt, cx))
            continue
        pieces = catcher(b, rng.choice(catchers), cx, catch_y)
        if not pieces or not b.add(pieces):
            log("stage %d try %d: no room for the catcher" % (n, attempt))
            continue
        layout["pieces"] = b.pieces
        game.write_template(n, layout)
        base = game.probe(n, [plan_text(fixed)])[0]
        drop_x = crossing(drop["path"], PAN_RIM)
        if pieces[0]["kind"] == "ledge":
            if base["ending"] != "still" or not base["path"]:
                log("stage %d try %d: the egg does not stay on the ledge" % (n, attempt))
                continue
            got = fling_from_ledge(game, n, layout, fixed, base, log, attempt)
            if not got:
                log("stage %d try %d: no pull flings the egg into a pan" % (n, attempt))
                continue
            script, seconds, win_at = got
            dress(layout, [], [base], rng)
            game.write_template(n, layout)
            won, line = game.replay(n, script, seconds)
            if not won:
                log("stage %d try %d: the dressing spoiled the win: %s" % (n, attempt, line))
                continue
            return layout, script, seconds, win_at
        if mode == "series":
            if base["ending"] != "still" or not base["path"]:
                log("stage %d try %d: the egg does not rest on the first catcher" % (n, attempt))
                continue
            got = second_catcher(game, n, layout, b, pieces[0], fixed, base, rng, catchers)
            if not got:
                log("stage %d try %d: no second catcher takes the flipped egg" % (n, attempt))
                continue
            fixed, base, pieces = got
        resting = base["ending"] == "still" and base["path"]
        if resting:
            # The egg lies on the catcher: a tap at any moment flings it the same
            # way, so the catcher's strength is what decides where it lands.
            spots = tune_catcher(game, n, layout, pieces[0], fixed, base, rng)
        else:
            spots = iter([sweep(game, n, layout, fixed, drop, b, ct)])
        unpanned = list(layout["pieces"])
        pool = layout.pop("_pool", False)
        for spot, res, lands in spots:
            if spot is None:
                log("stage %d try %d: no pan spot (%s)" % (n, attempt, lands))
                break
            drop_x = crossing(res[0]["path"], PAN_RIM) if res and not resting else None
            pan_x, flip = spot
            layout["pieces"] = list(unpanned)
            layout["pan"] = [r1(pan_x), PAN_Y]
            if pool:
                add_pool(layout, rng)
            add_spikes(layout, res, lands, drop_x, pan_x, rng)
            ok = verify(game, n, layout, fixed, flip, log, attempt)
            if not ok:
                layout["pieces"] = list(unpanned)
                layout["pan"] = [30.0, PAN_Y]
                continue
            script, seconds, win_at = ok
            dress(layout, lands, res, rng)
            game.write_template(n, layout)
            # The dressing must not change the outcome.
            won, line = game.replay(n, script, seconds)
            if not won:
                log("stage %d try %d: the dressing spoiled the win: %s" % (n, attempt, line))
                break
            return layout, script, seconds, win_at
    return None


# The headless screen: 10 world units across and 17.78 up, in viewport units from the bottom left.
def viewport(x, y):
    return 0.5 + x / 10.0, 0.5 + (y + LIFT) / 17.78


def drag_script(fixed, at, t, pull):
    """The fixed presses, then a press on the resting egg at `at`, pulled by `pull`
    (world units) over three moves and let go: the pull back and fling."""
    s = script_of(fixed)
    vx, vy = viewport(*at)
    s += "%.4f down %.4f %.4f\n" % (t, vx, vy)
    for k in (1, 2, 3):
        mx, my = viewport(at[0] + pull[0] * k / 3, at[1] + pull[1] * k / 3)
        s += "%.4f move %.4f %.4f\n" % (t + 0.1 * k, mx, my)
    s += "%.4f up\n" % (t + 0.5)
    return s


PULLS = [(dx, dy) for dy in (-1.2, -1.7, -2.2) for dx in (-2.4, -1.8, -1.2, -0.6, 0.6, 1.2, 1.8, 2.4)]


def fling_from_ledge(game, n, layout, fixed, base, log, attempt):
    """The egg rests on the ledge: pulls in every direction show where it lands;
    the pan goes where a pull and its neighbours all land."""
    settled = base["path"][-1][0] - 2.6
    t = frame_time(int((settled + 0.5) * FPS))
    at = base["path"][-1][1:]
    scripts = [drag_script(fixed, at, t, pull) for pull in PULLS]
    res = game.play_scripts(n, scripts, seconds=t + 4.5)
    lands = {}
    for pull, r in zip(PULLS, res):
        c = crossing([q for q in r["path"] if q[0] > t], PAN_RIM)
        lands[pull] = c[0] if c else None
    avoid, _ = held_crossings(game, n, fixed)
    ranked = []
    for pull, x in lands.items():
        if x is None or abs(x) > 3.2 or any(abs(a[0] - x) < 2.0 for a in avoid):
            continue
        if not clear_of(layout["pieces"], (x, PAN_Y + 0.1, 1.5, 0.6, 0), 0.1):
            continue
        near = [lands.get((round(pull[0] + ddx, 1), pull[1])) for ddx in (-0.6, 0.6)]
        good = sum(1 for v in near if v is not None and abs(v - x) < 0.5)
        ranked.append((-good, abs(x), x, pull))
    ranked.sort()
    pool = layout.pop("_pool", False)
    for _, _, x, pull in ranked[:3]:
        layout["pan"] = [r1(x), PAN_Y]
        layout["pieces"] = [p for p in layout["pieces"] if not p.get("pool")]
        if pool:
            add_pool(layout, rng=random.Random(n))
        game.write_template(n, layout)
        # The pull wins, and so does one a little shorter or longer: the dots the
        # aim shows lead a player there.
        checks = [pull, (pull[0] * 0.95, pull[1] * 0.95), (pull[0] * 1.05, pull[1] * 1.05)]
        res = game.play_scripts(n, [drag_script(fixed, at, t, p) for p in checks], seconds=t + 8)
        if res[0]["won"] and (res[1]["won"] or res[2]["won"]):
            # And when it comes a little earlier or later: the drag alone, or the
            # whole plan with the drop.
            presses = fixed + [(t, t + 0.5)]
            late = game.play_scripts(n, [drag_script(p[:-1], at, p[-1][0], pull) for p in nudged(presses)],
                                     seconds=t + 8)
            if all(won_in_time(r) for r in late):
                break
            log("stage %d try %d: the fling moved in time does not hold: %s" % (
                n, attempt, "".join("W" if won_in_time(r) else "." for r in late)))
            continue
        log("stage %d try %d: the fling does not hold: %s" % (n, attempt, "".join("W" if r["won"] else "." for r in res)))
    else:
        return None
    drops = game.probe(n, [DROP, "0.75-1.25", HELD_TO_END, plan_text(fixed)], seconds=PROBE_SECONDS)
    if any(r["won"] for r in drops):
        log("stage %d try %d: the drop alone wins" % (n, attempt))
        return None
    script = drag_script(fixed, at, t, pull)
    win_at = res[0]["winTime"]
    if t > LAST_TAP or win_at > WIN_BY:
        log("stage %d try %d: too slow (fling at %.2f s, won at %.2f s)" % (n, attempt, t, win_at))
        return None
    seconds = math.ceil((win_at + 0.15) * 10) / 10
    won, line = game.replay(n, script, seconds)
    if not won:
        log("stage %d try %d: the fling replay did not win: %s" % (n, attempt, line))
        return None
    if drop_alone_wins(game, n, seconds):
        log("stage %d try %d: the drop alone, played out, wins" % (n, attempt))
        return None
    return script, seconds, win_at


def drop_alone_wins(game, n, seconds):
    """The drop alone (tapped, held, held to the end), each played out in full:
    an egg that lies still a while may still creep into the pan."""
    scripts = [script_of([DROP_PRESS]), script_of([(0.75, 1.25)]), "0.75 down 0.50 0.30\n"]
    # Played well past the kept win: a held egg may roll on for a long while.
    return any(r["won"] for r in game.play_scripts(n, scripts, seconds=max(seconds + 2, PROBE_SECONDS + 4)))


def held_crossings(game, n, fixed):
    res = game.probe(n, [DROP, "0.75-1.25", HELD_TO_END, plan_text(fixed)])
    return [c for c in (crossing(r["path"], PAN_RIM) for r in res) if c], res


def rest_time(path, still=0.03):
    """When the egg came to rest for good: the first sample of the path's still tail."""
    t = path[-1][0]
    for q in reversed(path):
        if abs(q[1] - path[-1][1]) > still or abs(q[2] - path[-1][2]) > still:
            break
        t = q[0]
    return t


def tap_time(base, quick):
    """When to tap the egg resting on a catcher. On a stage of one tap it waits a
    while; on one of three presses (a kick or a catcher in series) it comes half
    a second after the egg settled, so that they and the fall into the pan fit in
    the time a player is given."""
    if quick:
        return int((rest_time(base["path"]) + 0.4) * FPS)
    return int((base["path"][-1][0] - 2.6 + 0.4) * FPS)


def second_catcher(game, n, layout, b, piece, fixed, base, rng, kinds):
    """The egg rests on the first of two catchers in series: tries its strengths
    until a tap throws the egg down to a place where a second catcher can hold
    it, and puts that one there. Returns the presses so far (the first tap
    added), the egg resting on the second catcher, and its pieces."""
    f = tap_time(base, True)
    flip = (frame_time(f), frame_time(f) + FLIP_HOLD)
    if piece.get("drive") == "tween":
        key, values = "force", [6, 8, 10, 12, 14, 16]
    else:
        key, values = "speed", [150, 200, 250, 300, 350, 400]
    rng.shuffle(values)
    for v in values:
        piece[key] = v
        game.write_template(n, layout)
        r = game.probe(n, [plan_text(fixed + [flip])])[0]
        for catch_y in sorted((rng.uniform(-4.8, -3.4) for _ in range(3)), reverse=True):
            c = crossing([q for q in r["path"] if q[0] > flip[0]], catch_y + 0.6)
            if not c or abs(c[0]) > 3.8:
                continue
            second = catcher(b, rng.choice(kinds), c[0], catch_y)
            if not second:
                continue
            b.pieces.extend(second)
            layout["pieces"] = b.pieces
            game.write_template(n, layout)
            rest = game.probe(n, [plan_text(fixed + [flip])])[0]
            if rest["ending"] == "still" and rest["path"] and rest["path"][-1][0] > flip[1] + 3.0:
                return fixed + [flip], rest, second
            del b.pieces[-len(second):]
            layout["pieces"] = b.pieces
            game.write_template(n, layout)
            break
    layout["pieces"] = b.pieces
    return None


def tune_catcher(game, n, layout, piece, fixed, base, rng):
    """Tries the catcher's strengths: yields each with which the tapped egg lands
    where a pan may go (the catcher set to it), the last a failure with what
    was tried. A fast fall from a high throw may bounce out of the pan, so the
    caller tries the next strength when the pan does not keep the egg."""
    f = tap_time(base, len(fixed) > 1)
    flip = (frame_time(f), frame_time(f) + FLIP_HOLD)
    if piece.get("drive") == "tween":
        key, values = "force", [6, 8, 10, 12, 14, 16, 18]
    else:
        key, values = "speed", [150, 200, 250, 300, 350, 400, 500]
    rng.shuffle(values)
    tried = []
    avoid = None
    for v in values:
        piece[key] = v
        game.write_template(n, layout)
        r = game.probe(n, [plan_text(fixed + [flip])])[0]
        after = [q for q in r["path"] if q[0] > flip[0]]
        c = crossing(after, PAN_RIM)
        tried.append("%s %s: %s" % (key, v, "%.1f" % c[0] if c else r["ending"]))
        if not c or abs(c[0]) > 3.2:
            continue
        if not clear_of(layout["pieces"], (c[0], PAN_Y + 0.1, 1.5, 0.6, 0), 0.1):
            continue
        # The drop alone, however held, must not come down there.
        if avoid is None:
            avoid, res0 = held_crossings(game, n, fixed)
        if any(abs(a[0] - c[0]) < 2.0 for a in avoid):
            continue
        lands = [(flip, c[0], r)]
        yield (c[0], flip), res0 + [r], lands
        tried[-1] += " (not kept in the pan)"
    yield None, [], "tapped on the catcher it lands at " + ", ".join(tried)


def sweep(game, n, layout, fixed, drop, b, arrive):
    """One flip at every other frame around the egg's arrival at the catcher:
    where the egg comes down each time."""
    start_f = int((max(fixed[-1][1] + 0.1, arrive - 0.7)) * FPS)
    flips = [(frame_time(f), frame_time(f) + FLIP_HOLD) for f in range(start_f, start_f + int(2.4 * FPS), 2)]
    plans = [plan_text(fixed)] + [plan_text(fixed + [fl]) for fl in flips] + ["0.75-1.25", HELD_TO_END]
    res = game.probe(n, plans)
    drop_x = crossing(drop["path"], PAN_RIM)
    held = [crossing(r["path"], PAN_RIM) for r in res[-2:]]
    res = res[:-2]
    lands = []
    for fl, r in zip(flips, res[1:]):
        cr = crossing(r["path"], PAN_RIM)
        lands.append((fl, cr[0] if cr else None, r))
    if b.cup and res[0]["ending"] != "still":
        # Kicked out and left alone, the egg must not find the pan either.
        kicked = crossing(res[0]["path"], PAN_RIM)
        if kicked:
            drop_x = kicked
    spot = pick_pan(lands, [c for c in [drop_x] + held if c], layout["pieces"])
    if spot is None:
        return None, res, "drop lands at %s; flips land at %s" % (
            drop_x and round(drop_x[0], 2), " ".join(r["ending"][0] if x is None else "%.1f" % x for _, x, r in lands))
    return spot, res, lands


def pick_pan(lands, drop_x, pieces):
    """A pan spot that a run of neighbouring flip frames all reach and the drop alone does not."""
    best = None
    xs = [x for _, x, _ in lands]
    for i in range(len(lands)):
        for j in range(i + 3, len(lands) + 1):
            seg = xs[i:j]
            if any(x is None for x in seg):
                break
            lo, hi = min(seg), max(seg)
            if hi - lo > 2 * HALF_PAN * 0.8:
                break
            centre = (lo + hi) / 2
            if abs(centre) > 3.2:
                continue
            if any(abs(c[0] - centre) < 2.0 for c in drop_x):
                continue
            if not clear_of(pieces, (centre, PAN_Y + 0.1, 1.5, 0.6, 0), 0.1):
                continue
            span = j - i
            if not best or span > best[0]:
                best = (span, centre, lands[(i + j - 1) // 2][0])
    if not best:
        return None
    return best[1], best[2]


def add_pool(layout, rng):
    """A pool of water in a low basin round the pan: two short walls hold it, and
    the egg splashes in as it lands."""
    x = layout["pan"][0]
    w = rng.uniform(3.0, 3.4)
    half = w / 2 + 0.15
    for side in (-1, 1):
        if abs(x + side * half) > X_MAX + 0.1:
            continue
        layout["pieces"].append({"kind": "wall", "at": [r1(x + side * half), -7.75], "len": 0.9, "pool": True})
    layout["pieces"].append({"kind": "water", "at": [r1(x), -7.55], "w": r1(w), "h": 0.9,
                             "colour": rng.choice([1, 1, 2, 3]), "pool": True})


def add_spikes(layout, res, lands, drop_x, pan_x, rng):
    """Spikes where the drop alone comes down, unless a winning path passes there."""
    if not drop_x:
        return
    sx = drop_x[0]
    if abs(sx - pan_x) < 2.2 or abs(sx) > 4.0:
        return
    L = 1.4
    sx = max(-X_MAX + L / 2, min(X_MAX - L / 2, sx))
    layout["pieces"].append({"kind": "spikes", "at": [r1(sx), -6.0], "len": L})


def verify(game, n, layout, fixed, flip, log, attempt):
    got = verify_at(game, n, layout, fixed, flip, log, attempt)
    if isinstance(got, list):
        # Part of the window won: try again from the middle of the winning frames.
        wins = got
        runs = [k for k, w in enumerate(wins) if w]
        if runs:
            centre = (runs[0] + runs[-1]) / 2.0 - WINDOW
            if centre != 0:
                shift = int(math.copysign(max(1, round(abs(centre) * 2)), centre))
                t = flip[0] + shift / FPS
                got = verify_at(game, n, layout, fixed, (t, t + FLIP_HOLD), log, attempt)
    return got if isinstance(got, tuple) else None


def moved(presses, i, k):
    """The plan with press i moved k frames; moving the drop (press 0) moves the
    whole plan, since the flips follow the egg it lets go."""
    d = k / FPS
    if i == 0:
        return [(a + d, b + d) for a, b in presses]
    return [(a + d, b + d) if j == i else (a, b) for j, (a, b) in enumerate(presses)]


def nudged(presses, skip=()):
    """Every press of the plan moved up to WINDOW frames either way (those of
    `skip` left out): a player's press is never frame-exact, so each of these
    must win too."""
    return [moved(presses, i, k) for i in range(len(presses)) if i not in skip
            for k in range(-WINDOW, WINDOW + 1) if k]


def verify_at(game, n, layout, fixed, flip, log, attempt):
    """The game itself, pan in place: the flip and its neighbours win, and so
    does the whole plan moved with the drop and every earlier press (a kick)
    moved alone; the drop alone (however long it is held), and the presses
    before the flip without it, do not."""
    game.write_template(n, layout)
    f0 = int(round(flip[0] * FPS - 0.5))
    plans = [DROP, "0.75-1.25", HELD_TO_END, plan_text(fixed)]
    for k in range(-WINDOW, WINDOW + 1):
        t = frame_time(f0 + k)
        plans.append(plan_text(fixed + [(t, t + FLIP_HOLD)]))
    presses = fixed + [(frame_time(f0), frame_time(f0) + FLIP_HOLD)]
    others = nudged(presses, skip=(len(presses) - 1,))
    plans += [plan_text(p) for p in others]
    res = game.probe(n, plans, seconds=PROBE_SECONDS)
    if any(r["won"] for r in res[:4]):
        log("stage %d try %d: the drop alone wins" % (n, attempt))
        return None
    taps = res[4:5 + 2 * WINDOW]
    by = MEASURED_SECONDS - 0.2 if len(presses) <= 2 else LONG_WIN_BY
    wins = [won_in_time(r, by) for r in taps]
    if not all(wins):
        log("stage %d try %d: the flip window does not hold: %s" % (n, attempt, "".join("W" if w else "." for w in wins)))
        return wins
    if not all(won_in_time(r, by) for r in res[5 + 2 * WINDOW:]):
        log("stage %d try %d: the plan moved with the drop or the kick does not hold: %s" % (
            n, attempt, "".join("W" if won_in_time(r, by) else "." for r in res[5 + 2 * WINDOW:])))
        return None
    best = taps[WINDOW]
    if presses[-1][0] > LAST_TAP or best["winTime"] > (WIN_BY if len(presses) <= 2 else LONG_WIN_BY - 0.3):
        log("stage %d try %d: too slow (last tap at %.2f s, won at %.2f s)" % (
            n, attempt, presses[-1][0], best["winTime"]))
        return None
    seconds = math.ceil((best["winTime"] + 0.15) * 10) / 10
    if len(presses) > 2:
        # Long enough that the measure sees the latest win of the moved plans too.
        latest = max(r["winTime"] for r in taps + res[5 + 2 * WINDOW:])
        seconds = max(seconds, math.ceil((latest - 0.3) * 10) / 10)
    script = script_of(presses)
    won, line = game.replay(n, script, seconds)
    if not won:
        log("stage %d try %d: the replay did not win: %s" % (n, attempt, line))
        return None
    if drop_alone_wins(game, n, seconds):
        log("stage %d try %d: the drop alone, played out, wins" % (n, attempt))
        return None
    if any(p["kind"] == "sticky" for p in layout["pieces"]) and not layout.get("water") and not layout.get("magnet"):
        won, line = game.replay(n, script, seconds, sticky=True)
        if not won:
            log("stage %d try %d: on a sticky-wall day it is not won: %s" % (n, attempt, line))
            return None
    return script, seconds, best["winTime"]


def dress(layout, lands, res, rng):
    """A few of the world's props, and the world's hint on its first stage, placed
    clear of the egg's paths, the pieces and the pan."""
    n = layout["number"]
    name, first, _, _, hint = world_of(n)
    paths = [r["path"] for r in res]
    pan = (layout["pan"][0], PAN_Y + 0.1, 1.5, 0.7, 0)
    props = PROPS.get(name, [])
    placed = 0
    for _ in range(60):
        if placed >= rng.choice([2, 3, 3, 4]) or not props:
            break
        art = rng.choice(props)
        # Things that stand stand on the backdrop's ground; the rest float.
        if art in GROUND_PROPS:
            x, y = rng.uniform(-4.0, 4.0), rng.uniform(-7.9, -7.3)
        else:
            x, y = rng.uniform(-4.0, 4.0), rng.uniform(-6.0, 2.6)
        box = (x, y, 0.45, 0.45, 0)
        if path_near(paths, x, y, 1.0) or not clear_of(layout["pieces"], box, 0.25) or boxes_overlap(box, pan, 0.2):
            continue
        piece = {"kind": "deco", "art": art, "at": [r1(x), r1(y)]}
        if art not in GROUND_PROPS:
            piece["angle"] = r1(rng.uniform(-15, 15))
        layout["pieces"].append(piece)
        placed += 1
    if n != first or not hint:
        return
    for y in (2.4, 1.6, 0.8, 0.0, -0.8, -1.6, -2.4, -3.2, -4.0, -4.8):
        for x in (0.0, -0.8, 0.8, -1.6, 1.6):
            # The text is as wide as its longer line, and must stay inside the frame.
            half = max(len(line) for line in hint.split("\n")) * 0.1 + 0.2
            box = (x, y, half, 0.55, 0)
            if not inside_frame(box):
                continue
            if abs(x) + half > 4.4:
                continue
            if any(path_near(paths, x + k * half / 2, y, 0.7) for k in (-2, -1, 0, 1, 2)):
                continue
            if not clear_of(layout["pieces"], box, 0.35) or boxes_overlap(box, pan, 0.3):
                continue
            layout["hint"] = hint
            layout["hintAt"] = [x, y]
            return


# ---------------------------------------------------------------- command line

# The world's own furniture: pieces set where the egg's kept way and the drop
# alone never pass, so the sky is not empty and a wild flip has something to hit.
FURNITURE = {"Lab": ["plank", "block", "wall"], "Kitchen": ["block", "plank", "block"],
             "Beach": ["plank", "block"], "Night": ["spiked_block", "wall", "plank"],
             "Workshop": ["sticky", "block", "plank"], "Cliffs": ["ledge", "block"],
             "Snow": ["plank", "wall", "block"], "Factory": ["block", "spiked_block", "wall"],
             "Sunset": ["plank", "block", "spiked_block", "sticky"]}


def furniture(kind, x, y, rng):
    if kind in ("plank", "ledge"):
        return [{"kind": kind, "at": [r1(x), r1(y)], "len": r1(rng.uniform(1.2, 2.2)),
                 "angle": r1(rng.choice([-1, 1]) * rng.uniform(5, 30))}]
    if kind in ("wall", "sticky"):
        return [{"kind": kind, "at": [r1(x), r1(y)], "len": r1(rng.uniform(1.0, 1.8)),
                 "angle": r1(rng.uniform(-20, 20))}]
    if kind == "block":
        return [{"kind": "block", "at": [r1(x), r1(y)], "size": r1(rng.uniform(0.45, 0.8)),
                 "angle": r1(rng.uniform(0, 45))}]
    size = rng.uniform(0.6, 0.8)
    return [{"kind": "block", "at": [r1(x), r1(y)], "size": r1(size)},
            {"kind": "spikes", "at": [r1(x), r1(y + size / 2 + 0.12)], "len": r1(size)}]


def furnish(layout, paths, rng):
    name = world_of(layout["number"])[0]
    kinds = FURNITURE.get(name)
    if not kinds:
        return
    pan = (layout["pan"][0], PAN_Y + 0.1, 1.6, 0.9, 0)
    want = rng.choice([2, 3, 3, 4])
    placed = 0
    for _ in range(80):
        if placed >= want:
            break
        x, y = rng.uniform(-3.9, 3.9), rng.uniform(-5.6, 2.4)
        new = furniture(rng.choice(kinds), x, y, rng)
        ok = True
        for p in new:
            for b in corners(p):
                if not inside_frame(b) or boxes_overlap(b, pan, 0.3) or not clear_of(layout["pieces"], b, 0.45):
                    ok = False
                # kept well away from where the egg goes
                if any(path_near(paths, px, py, 1.1) for px, py in box_points(b) + [(b[0], b[1])]):
                    ok = False
        if layout.get("hintAt"):
            hx, hy = layout["hintAt"]
            if any(abs(p["at"][0] - hx) < 2.8 and abs(p["at"][1] - hy) < 1.0 for p in new):
                ok = False
        if ok:
            layout["pieces"].extend(new)
            placed += 1


def kept_stage(results, n):
    """Stage n of a results folder: its layout file's path, the layout, its kept
    script and the seconds the script plays; None when the folder has no layout."""
    path = os.path.join(results, "Stage%d.json" % n)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        layout = json.load(f)
    with open(os.path.join(results, "Stage%d.input" % n)) as f:
        script = f.read()
    seconds = float([l for l in script.splitlines() if l.startswith("# seconds")][0].split()[2])
    return path, layout, script, seconds


def redress(game, results, lo, hi):
    """Places the props and hints of kept stages again (after a change to the
    dressing rules), clear of the path their kept script takes; nothing the egg
    touches changes, and the script is replayed to show it still wins."""
    for n in range(lo, hi + 1):
        kept = kept_stage(results, n)
        if kept is None:
            continue
        path, layout, script, seconds = kept
        layout["pieces"] = [p for p in layout["pieces"] if p["kind"] != "deco"]
        layout.pop("hint", None)
        layout.pop("hintAt", None)
        layout["pieces"] = [p for p in layout["pieces"] if not p.get("furniture")]
        game.write_template(n, layout)
        played = game.play_scripts(n, [script, script_of([DROP_PRESS]), script_of([(0.75, seconds + 1)])],
                                   seconds=seconds)
        paths = [r["path"] for r in played]
        rng = random.Random(n)
        dress(layout, [], [{"path": p} for p in paths], rng)
        bare = list(layout["pieces"])
        furnish(layout, paths, rng)
        for p in layout["pieces"][len(bare):]:
            p["furniture"] = True
        game.write_template(n, layout)
        won, line = game.replay(n, script, seconds)
        drops = game.probe(n, [DROP, "0.75-1.25", "0.75-%.1f" % (seconds + 1)], seconds=seconds)
        if won and any(p["kind"] == "sticky" for p in layout["pieces"]) and not layout.get("water") \
                and not layout.get("magnet"):
            won, line = game.replay(n, script, seconds, sticky=True)
        if not won or any(r["won"] for r in drops):
            # The furniture changed the outcome after all: dressed only.
            layout["pieces"] = bare
            game.write_template(n, layout)
            won, line = game.replay(n, script, seconds)
            if not won:
                print("stage %d: the new dressing spoiled the win: %s" % (n, line))
                continue
        with open(path, "w") as f:
            json.dump(layout, f, indent=1)
        print("stage %d: dressed again" % n, flush=True)


def check(game, results, lo, hi):
    """Replays every kept stage of the results folder on the game as it is now
    built (after a change to the game's physics, say): its script must still win
    and the drop alone must not. Returns the stages that fail."""
    failed = []
    for n in range(lo, hi + 1):
        kept = kept_stage(results, n)
        if kept is None:
            continue
        _, layout, script, seconds = kept
        game.write_template(n, layout)
        won, line = game.replay(n, script, seconds)
        drops = game.probe(n, [DROP, "0.75-1.25", "0.75-%.1f" % (seconds + 1)], seconds=seconds)
        if not won or any(r["won"] for r in drops):
            print("stage %d: %s" % (n, "the drop alone wins" if won else "no longer won: " + line), flush=True)
            failed.append(n)
    print("checked: %d fail%s %s" % (len(failed), "" if len(failed) == 1 else "s", " ".join(map(str, failed))))
    return failed


def collect(results):
    """The kept stages of the results folder into generated.json, each in its
    number's place (stages not in the folder stay as they are), and their
    scripts into the test suite's fixtures."""
    with open(GENERATED) as f:
        gen = json.load(f)
    by_number = {s["number"]: s for s in gen["stages"]}
    got = []
    for name in sorted(os.listdir(results)):
        if not (name.startswith("Stage") and name.endswith(".json")):
            continue
        n = int(name[5:-5])
        with open(os.path.join(results, name)) as f:
            by_number[n] = json.load(f)
        with open(os.path.join(results, "Stage%d.input" % n)) as f:
            script = f.read()
        with open(os.path.join(FIXTURES, "Stage%d.input" % n), "w") as f:
            f.write(script)
        got.append(n)
    gen["stages"] = [by_number[n] for n in sorted(by_number)]
    with open(GENERATED, "w") as f:
        f.write(json.dumps(gen, indent=1) + "\n")
    print("generate_stages: %d stages (%s) written into %s" % (len(got), " ".join(map(str, sorted(got))), GENERATED))


def difficulty(row):
    """How hard a measured stage is: the share of random press plans that lose,
    and a little more for every press past the drop and one tap a win needs."""
    return (1.0 - row["winShare"]) + 0.1 * max(0, row["presses"] - 2)


def world_range(n):
    first = world_of(n)[1]
    return first, (205 if first == WORLDS[-1][1] else first + 19)


def staircase(tables, lo, hi):
    """Orders the generated stages of each world in stages lo-hi by their
    measured difficulty (solve_stage --measure tables) into the world's
    staircase: every stage but the first (which teaches the world's idea) may
    move, water and magnet stages among the slots of their kind, the easier of
    them to the slots of lower steps and breathers. Rewrites generated.json and
    the moved stages' scripts."""
    rows = {}
    for path in tables:
        with open(path) as f:
            for row in json.load(f)["stages"]:
                rows[row["stage"]] = row
    with open(GENERATED) as f:
        gen = json.load(f)
    by_number = {s["number"]: s for s in gen["stages"]}
    scripts = {}
    for n in by_number:
        with open(os.path.join(FIXTURES, "Stage%d.input" % n)) as f:
            scripts[n] = f.read()
    moves = {}
    firsts = sorted({world_range(n)[0] for n in range(lo, hi + 1)})
    for first in firsts:
        _, last = world_range(first)
        if max(first, 25) < lo or last > hi:
            continue
        for kind in ("plain", "water", "magnet"):
            slots = [n for n in range(max(first + 1, 25), last + 1) if stage_kind(n) == kind]
            if any(n not in rows for n in slots):
                # (a stage won by a drag the measure cannot play stays where it is)
                print("staircase: world from %d: stages %s not measured, left in place" % (
                    first, " ".join(str(n) for n in slots if n not in rows)))
                slots = [n for n in slots if n in rows]
            slots_by_step = sorted(slots, key=lambda n: (step_of(n), n))
            layouts_by_ease = sorted(slots, key=lambda n: (difficulty(rows[n]), n))
            for slot, source in zip(slots_by_step, layouts_by_ease):
                moves[slot] = source
    stages = dict(by_number)
    for slot, source in moves.items():
        if slot == source:
            continue
        layout = json.loads(json.dumps(by_number[source]))
        layout["number"] = slot
        stages[slot] = layout
        lines = scripts[source].splitlines(True)
        if lines and lines[0].startswith("# Stage %d:" % source):
            lines[0] = lines[0].replace("# Stage %d:" % source, "# Stage %d:" % slot, 1)
        with open(os.path.join(FIXTURES, "Stage%d.input" % slot), "w") as f:
            f.write("".join(lines))
    gen["stages"] = [stages[n] for n in sorted(stages)]
    with open(GENERATED, "w") as f:
        f.write(json.dumps(gen, indent=1) + "\n")
    moved = sorted(s for s in moves if moves[s] != s)
    print("staircase: %d stages moved: %s" % (len(moved), " ".join("%d<-%d" % (s, moves[s]) for s in moved)))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--stages", default="25-205")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tries", type=int, default=14)
    ap.add_argument("--results", default=os.path.join(ROOT, "build", "generated-stages"))
    ap.add_argument("--collect", action="store_true")
    ap.add_argument("--staircase", nargs="+", metavar="TABLE",
                    help="order each world's stages by the difficulty the measure tables give")
    ap.add_argument("--redress", action="store_true")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--simple", action="store_true", help="one upper module and a resting catcher, for stages the full search misses")
    ap.add_argument("--mode", choices=MODES, help="every try of this kind (rest, pass, cup or series)")
    ap.add_argument("--hard", action="store_true", help="only kicker cups and catchers in series (more taps)")
    ap.add_argument("--pool", action="store_true", help="water stages keep their pool by the pan")
    ap.add_argument("--no-ledge", action="store_true",
                    help="the last catcher a flipper or a kicker, not a ledge: taps in a world of flings")
    a = ap.parse_args()
    if a.collect:
        collect(a.results)
        return 0
    if a.staircase:
        lo, _, hi = a.stages.partition("-")
        return staircase(a.staircase, int(lo), int(hi or lo))
    global SIMPLE, POOL_SHARE, HARD, ONLY_MODE, NO_LEDGE
    NO_LEDGE = a.no_ledge
    SIMPLE = a.simple
    HARD = a.hard
    ONLY_MODE = a.mode
    if a.pool:
        POOL_SHARE = 1.0
    lo, _, hi = a.stages.partition("-")
    lo, hi = int(lo), int(hi or lo)
    os.makedirs(a.results, exist_ok=True)
    status = 0
    with tempfile.TemporaryDirectory(prefix="generate_stages.") as work:
        game = Game(a.build, a.jobs, work)
        if a.redress:
            redress(game, a.results, lo, hi)
            return 0
        if a.check:
            return 1 if check(game, a.results, lo, hi) else 0
        for n in range(lo, hi + 1):
            got = solve_one(game, n, a.seed, a.tries)
            if not got:
                print("stage %d: no fair layout in %d tries" % (n, a.tries), flush=True)
                status = 1
                continue
            layout, script, seconds, win_at = got
            with open(os.path.join(a.results, "Stage%d.json" % n), "w") as f:
                json.dump(layout, f, indent=1)
            presses = script.count("down")
            with open(os.path.join(a.results, "Stage%d.input" % n), "w") as f:
                f.write("# Stage %d: won at %.2f s with %d press(es); found by generate_stages\n" % (n, win_at, presses))
                f.write("# seconds %.1f\n" % seconds)
                f.write(script)
            print("stage %d: %s, %d pieces, won at %.2f s" % (n, world_of(n)[0], len(layout["pieces"]), win_at),
                  flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
