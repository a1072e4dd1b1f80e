#pragma once

#include <optional>
#include <string>
#include <vector>

namespace solver {

// Where a finger is at one moment of a drag (viewport units, y up).
struct FingerMove {
    double t = 0;
    double x = 0, y = 0;
};

// One touch on the play field: pressed at `down` on (x, y), let go at `up`
// (seconds on the run's clock, viewport units). A touch with moves is a drag:
// the finger goes through them in turn, and where it is at the release is
// what the egg's launcher reads.
struct Press {
    double down = 0;
    double up = 0;
    double x = 0.5, y = 0.3;
    std::vector<FingerMove> moves;

    bool drag() const { return !moves.empty(); }
};

// What the player does on a stage: the presses in time order. The first one is
// held while the hand waits and so drops the egg; every press also swings the
// flippers, and every release lets them fall back. A drag on the egg while it
// rests on a ledge pulls it back and flings it.
class PressPlan {
public:
    // The headless screen spans this many world units across and up, so a
    // pull in world units becomes viewport units by these.
    static constexpr double kViewWidth = 10.0, kViewHeight = 17.78;

    PressPlan() = default;
    explicit PressPlan(std::vector<Press> presses);

    const std::vector<Press>& presses() const { return presses_; }
    bool empty() const { return presses_.empty(); }
    // The moment of the last release.
    double end() const;
    // The index of the first drag, if the plan has one.
    std::optional<std::size_t> firstDrag() const;

    // The script of the game's --input flag. Presses that overlap in time are
    // joined, since there is only one pointer.
    std::string script() const;
    // The presses of an input script made only of "T down X Y", "T move X Y"
    // and "T up" lines (comments aside); nothing for any other script.
    static std::optional<PressPlan> fromScript(const std::string& script);
    // The plan with press `index` moved `frames` frames later (earlier when
    // negative), held as long as before, its moves moved with it.
    PressPlan shifted(std::size_t index, int frames) const;
    // The plan with only the release of press `index` moved; a drag let go
    // earlier leaves out the moves it no longer reaches.
    PressPlan released(std::size_t index, int frames) const;
    // The plan with only the touch-down of press `index` moved: a drag's
    // finger still ends its pull and lets go when it did, its moves spread
    // over the time left (a frame each at least, the release put off as far).
    PressPlan touchedDown(std::size_t index, int frames) const;
    // The plan with the pull of drag `index` made `scale` times as long and
    // turned `degrees` anticlockwise about where the finger went down
    // (measured in world units, so a turn keeps the pull's length).
    PressPlan pulled(std::size_t index, double scale, double degrees) const;

    // The pull of drag `index` at its release, in world units (finger's end
    // minus its start); zero for a tap.
    void pull(std::size_t index, double& dx, double& dy) const;

    // Short form for reports: "6.30-6.60 7.10-7.40", a drag as
    // "4.25-4.75 pull -1.2,-1.7".
    std::string describe() const;

private:
    std::vector<Press> presses_;
};

} // namespace solver
