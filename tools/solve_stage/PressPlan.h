#pragma once

#include <optional>
#include <string>
#include <vector>

namespace solver {

// One touch on the play field: pressed at `down`, let go at `up` (seconds on the
// run's clock).
struct Press {
    double down = 0;
    double up = 0;
};

// What the player does on a stage: the presses in time order. The first one is
// held while the hand waits and so drops the egg; every press also swings the
// flippers, and every release lets them fall back.
class PressPlan {
public:
    PressPlan() = default;
    explicit PressPlan(std::vector<Press> presses);

    const std::vector<Press>& presses() const { return presses_; }
    bool empty() const { return presses_.empty(); }
    // The moment of the last release.
    double end() const;

    // The script of the game's --input flag. Presses that overlap in time are
    // joined, since there is only one pointer.
    std::string script() const;
    // The presses of an input script made only of "T down X Y" and "T up"
    // lines (comments aside); nothing for any other script.
    static std::optional<PressPlan> fromScript(const std::string& script);
    // The plan with press `index` moved `frames` frames later (earlier when
    // negative), held as long as before.
    PressPlan shifted(std::size_t index, int frames) const;

    // Short form for reports: "6.30-6.60 7.10-7.40".
    std::string describe() const;

private:
    std::vector<Press> presses_;
};

} // namespace solver
