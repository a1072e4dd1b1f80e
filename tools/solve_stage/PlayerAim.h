#pragma once

#include <random>
#include <string>
#include <vector>

namespace solver {

// What a player sees while the egg rests on a ledge: where the egg and the pan
// are (world units) and what the launcher's dots are worked out from.
struct AimView {
    double eggX = 0, eggY = 0;
    double panX = 0, panY = 0;
    double powerX = 6, powerY = 6; // launch speed per world unit of pull, per axis
    double gravity = -9.81;        // the dots' gravity (the world's, in m/s²)
    // The screen (world units, as the egg): its bottom left corner and size.
    double left = -1e9, bottom = -1e9, width = 2e9, height = 2e9;
    // What is solid on it, the egg aside: `columns` cells a row, rows from the
    // bottom, '1' where a piece is; empty when not known.
    std::string solid;
    int columns = 0;
};

// A player flinging the egg off a ledge: they pull until the dots of the
// predicted flight lead into the pan, then let go where the finger is. The
// aim is the pan's mouth somewhere across its width, on a low arc or a high
// one, with a pull long enough to get there; of those pulls, any one whose
// arc stays on the screen and runs clear of the pieces on the way (any one at
// all when none does; the longest, aimed as far toward the pan as it goes,
// when no pull gets there). Where the finger lets go wobbles around the aimed
// spot as a thumb on a phone does. The pull never leaves the finger's range.
class PlayerAim {
public:
    // The finger's range: shorter pulls show no dots, longer ones leave a
    // phone's screen in most places (world units).
    static constexpr double kShortestPull = 0.6, kLongestPull = 3.5;
    // Where the finger lets go wobbles around the aimed spot by this much
    // (world units, one standard deviation per axis: about a millimetre on a
    // phone 10 units wide).
    static constexpr double kFingerWobble = 0.15;
    // The spot aimed at: up to this far either side of the pan's middle, and
    // this far above its bottom (world units).
    static constexpr double kPanHalfWidth = 0.5, kPanMouth = 0.3;

    explicit PlayerAim(AimView view) : view_(view) {}

    // One aimed pull (finger's end minus start, world units), drawn from `random`.
    void pull(std::mt19937& random, double& dx, double& dy) const;

    // How far above the point (x, y) the dots' arc of a pull passes when it is
    // straight above or below it; NaN when the arc never gets there (the pull
    // sends the egg away from it, or straight up).
    double miss(double dx, double dy, double x, double y) const;
    // The directions (radians, anticlockwise from +x, of the pull) at which a
    // pull of `length` leads the dots' arc through (x, y), lowest arc first.
    std::vector<double> aims(double length, double x, double y) const;
    // Whether the arc of a pull, from the egg until it comes within reach of
    // (x, y), stays on the screen and clear of every solid piece.
    bool clear(double dx, double dy, double x, double y) const;

private:
    AimView view_;
};

} // namespace solver
