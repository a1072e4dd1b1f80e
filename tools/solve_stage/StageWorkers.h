#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "AttemptPool.h"

namespace solver {

// Works through a range of stages side by side: child processes, each with an
// attempt pool of its own, take the next stage nobody has taken yet, so a
// stage whose checks run one attempt at a time leaves no core idle. The jobs
// are shared out: as many children as stages up to `jobs`, and the rest of
// the jobs to each child's pool.
class StageWorkers {
public:
    // What is done with one stage: true when it went well; `row` is what it
    // found (left empty when there is nothing to keep).
    using Work = std::function<bool(AttemptPool& pool, int stage, nlohmann::json& row)>;

    StageWorkers(std::filesystem::path workFolder, int jobs) : workFolder_(std::move(workFolder)), jobs_(jobs) {}

    // Does `work` for every stage of `stages`, handed out in that order (the
    // slowest first keeps the end short); true when it went well for every
    // one. The rows that were made come back in `rows`, by stage, and the
    // stages for which it did not go well (or that no worker finished) in
    // `failed`, in order.
    bool run(const std::vector<int>& stages, const Work& work, std::map<int, nlohmann::json>& rows,
             std::vector<int>* failed = nullptr) const;

private:
    std::filesystem::path workFolder_;
    int jobs_;
};

} // namespace solver
