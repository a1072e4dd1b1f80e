/*
 * Plays a batch of press plans and hands back their results, first trying one shared start and
 * falling back to a separate process per plan. In the fallback, the parent forks up to `jobs_`
 * children, and each child writes its result as JSON into its slot's folder. The parent reaps a
 * child, reads that file and frees the slot for the next plan. Children finish in any order, but
 * each result is stored at its plan's index.
 */
#include "AttemptPool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "SnapshotRun.h"

namespace solver {

namespace fs = std::filesystem;

AttemptPool::AttemptPool(fs::path workFolder, int jobs)
    : workFolder_(std::move(workFolder)), jobs_(jobs < 1 ? 1 : jobs) {}

std::vector<AttemptResult> AttemptPool::run(const StageSetup& setup, const std::vector<PressPlan>& plans) {
    if (shareStart_) {
        if (auto shared = SnapshotRun::run(setup, plans, workFolder_ / "shared", jobs_)) {
            attempts_ += static_cast<long>(plans.size());
            return *shared;
        }
    }
    return runWhole(setup, plans);
}

std::vector<AttemptResult> AttemptPool::runWhole(const StageSetup& setup, const std::vector<PressPlan>& plans) {
    std::vector<AttemptResult> results(plans.size());
    struct Child {
        std::size_t plan;
        int slot;
    };
    std::map<pid_t, Child> running;
    std::vector<int> freeSlots;
    // Pushed in descending order so that the lowest slot is taken first: with 3 jobs the list is
    // 2, 1, 0 and back() gives 0.
    for (int s = jobs_ - 1; s >= 0; --s) freeSlots.push_back(s);
    std::size_t next = 0;
    auto slotFolder = [&](int slot) { return workFolder_ / ("slot" + std::to_string(slot)); };
    auto collect = [&] {
        int status = 0;
        const pid_t done = ::wait(&status);
        if (done <= 0) return;
        auto it = running.find(done);
        if (it == running.end()) return;
        const std::size_t index = it->second.plan;
        const int slot = it->second.slot;
        running.erase(it);
        freeSlots.push_back(slot);
        std::ifstream in(slotFolder(slot) / "result.json");
        std::stringstream text;
        text << in.rdbuf();
        try {
            // A child that died early left no file, so the text is empty, parse throws and the
            // plan is marked failed. The exit status is not consulted.
            results[index] = AttemptResult::fromJson(nlohmann::json::parse(text.str()));
        } catch (const std::exception&) {
            results[index].ending = "failed";
        }
    };
    while (next < plans.size() || !running.empty()) {
        if (next < plans.size() && static_cast<int>(running.size()) < jobs_) {
            const std::size_t index = next++;
            const int slot = freeSlots.back();
            const fs::path folder = slotFolder(slot);
            fs::create_directories(folder);
            // Slots are reused, so a leftover file would pass for the result of a child that
            // crashed before writing its own.
            fs::remove(folder / "result.json");
            // Empties the stdio buffers before the fork; otherwise the child would inherit pending
            // output and print it a second time.
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                // The game's own warnings would drown the search's report.
                if (!std::freopen("/dev/null", "w", stderr)) std::fclose(stderr);
                int code = 0;
                try {
                    const AttemptResult r = StageAttempt::run(setup, plans[index], folder);
                    std::ofstream out(folder / "result.json", std::ios::trunc);
                    out << r.toJson().dump();
                } catch (...) {
                    code = 1;
                }
                std::fflush(nullptr);
                ::_exit(code);
            }
            if (child < 0) {
                results[index].ending = "failed";
                continue;
            }
            freeSlots.pop_back();
            running[child] = {index, slot};
            ++attempts_;
            continue;
        }
        collect();
    }
    return results;
}

} // namespace solver
