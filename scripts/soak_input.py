#!/usr/bin/env python3
"""Writes a random input script for a soak run of the game.

    scripts/soak_input.py SEED SECONDS > input.txt

A monkey at the screen: taps and drags anywhere, the back key, the space key, the app
sent to the background and back, a gamepad plugged in and pulled out, each at random
moments. The same seed gives the same script.
"""
import random
import sys


def main():
    seed, seconds = int(sys.argv[1]), float(sys.argv[2])
    rng = random.Random(seed)
    out = ["# soak input, seed %d, %g s" % (seed, seconds)]
    t = 0.5
    point = lambda: "%.3f %.3f" % (rng.random(), rng.random())
    while t < seconds:
        what = rng.random()
        if what < 0.45:  # a tap
            out.append("%.3f down %s" % (t, point()))
            t += rng.uniform(0.03, 0.3)
            out.append("%.3f up" % t)
        elif what < 0.7:  # a drag
            out.append("%.3f down %s" % (t, point()))
            for _ in range(rng.randint(2, 8)):
                t += rng.uniform(0.02, 0.1)
                out.append("%.3f move %s" % (t, point()))
            t += rng.uniform(0.02, 0.1)
            out.append("%.3f up" % t)
        elif what < 0.82:  # the phone's back key
            out.append("%.3f key-down back" % t)
            t += 0.05
            out.append("%.3f key-up back" % t)
        elif what < 0.9:
            out.append("%.3f key-down space" % t)
            t += 0.05
            out.append("%.3f key-up space" % t)
        elif what < 0.96:  # away and back
            out.append("%.3f app-pause" % t)
            t += rng.uniform(0.1, 3)
            out.append("%.3f app-resume" % t)
        else:
            out.append("%.3f pad-added" % t)
            t += rng.uniform(0.1, 2)
            out.append("%.3f pad-removed" % t)
        t += rng.expovariate(1.5)
    print("\n".join(out))


if __name__ == "__main__":
    main()
