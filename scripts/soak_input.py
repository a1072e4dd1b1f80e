#!/usr/bin/env python3
"""Writes a random input script for a soak run of the game.

    scripts/soak_input.py SEED SECONDS > input.txt

A monkey at the screen: taps and drags anywhere, the back key, the space key, the app
sent to the background and back, a gamepad plugged in and pulled out, each at random
moments. The same seed gives the same script.

No press starts on the leave screen's Exit button: it would close the game, and the soak
is to play for all of its time (closing the game is tried by the screen tests).
"""
import random
import sys

# The leave screen's Exit button in viewport units (0..1, y up) on the default 9:16
# screen, with a little room around it.
EXIT_BUTTON = (0.50, 0.86, 0.37, 0.46)  # x from, x to, y from, y to


def on_exit_button(x, y):
    x0, x1, y0, y1 = EXIT_BUTTON
    return x0 <= x <= x1 and y0 <= y <= y1


def main():
    seed, seconds = int(sys.argv[1]), float(sys.argv[2])
    rng = random.Random(seed)
    out = ["# soak input, seed %d, %g s" % (seed, seconds)]
    t = 0.5
    point = lambda: "%.3f %.3f" % (rng.random(), rng.random())

    def press_point():
        while True:
            x, y = rng.random(), rng.random()
            if not on_exit_button(x, y):
                return "%.3f %.3f" % (x, y)

    while t < seconds:
        what = rng.random()
        if what < 0.45:  # a tap
            out.append("%.3f down %s" % (t, press_point()))
            t += rng.uniform(0.03, 0.3)
            out.append("%.3f up" % t)
        elif what < 0.7:  # a drag
            out.append("%.3f down %s" % (t, press_point()))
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
