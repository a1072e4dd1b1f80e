/*
 * Forks child processes that pull stage numbers from one shared pipe, run the caller's work on
 * each and record the outcomes in one JSON file per child. The parent waits for the children, then
 * merges the files into the caller's rows and lists stages without a recorded success as failed.
 * Memory is not shared after the fork, so whatever the work changes in its captures stays in the
 * child.
 */
#include "StageWorkers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace solver {

namespace fs = std::filesystem;

bool StageWorkers::run(const std::vector<int>& order, const Work& work, std::map<int, nlohmann::json>& rows,
                       std::vector<int>* failed) const {
    const int stages = static_cast<int>(order.size());
    if (stages == 0) return true;
    const int workers = std::clamp(jobs_, 1, stages);
    // With 6 jobs, 2 stages give 2 children of 3 jobs each; 4 stages give 4 children of 1, the
    // remainder going unused.
    const int poolJobs = std::max(1, jobs_ / workers);
    // The stages to do, one number each in a pipe: a read of one is atomic, so
    // every stage goes to exactly one child.
    int queue[2];
    if (::pipe(queue) != 0) return false;
    for (int n : order) {
        if (::write(queue[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
            ::close(queue[0]);
            ::close(queue[1]);
            return false;
        }
    }
    ::close(queue[1]);
    auto resultFile = [&](int k) { return workFolder_ / ("worker" + std::to_string(k) + ".json"); };
    std::vector<pid_t> children;
    for (int k = 0; k < workers; ++k) {
        fs::create_directories(workFolder_ / ("worker" + std::to_string(k)));
        fs::remove(resultFile(k));
        // Pending stdio output would otherwise be copied into the child and printed twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            nlohmann::json done = nlohmann::json::array();
            int code = 0;
            try {
                AttemptPool pool(workFolder_ / ("worker" + std::to_string(k)), poolJobs);
                int n = 0;
                // The write end was closed before the fork, so an empty pipe reads as end of file
                // and ends the loop instead of blocking.
                while (::read(queue[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
                    nlohmann::json row;
                    const bool ok = work(pool, n, row);
                    done.push_back({{"stage", n}, {"ok", ok}, {"row", row}});
                    std::fflush(nullptr);
                    // Written after every stage, so a child that dies keeps what it did.
                    std::ofstream(resultFile(k), std::ios::trunc) << done.dump();
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "solve_stage: a stage worker stopped: %s\n", e.what());
                code = 1;
            }
            // _exit does not flush stdio, so buffered output would be lost without this.
            std::fflush(nullptr);
            ::_exit(code);
        }
        // A failed fork is tolerated while another child runs, since the children share one queue.
        if (child > 0) children.push_back(child);
    }
    ::close(queue[0]);
    bool allWell = !children.empty();
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) allWell = false;
    }
    std::set<int> well;
    for (int k = 0; k < workers; ++k) {
        std::ifstream in(resultFile(k));
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        try {
            for (const auto& d : nlohmann::json::parse(text.str())) {
                if (d.at("ok").get<bool>()) well.insert(d.at("stage").get<int>());
                // A row is kept even when its stage went badly, replacing one the caller passed
                // in.
                if (!d.at("row").is_null()) rows[d.at("stage").get<int>()] = d.at("row");
            }
        } catch (const std::exception&) {
            allWell = false;
        }
    }
    // A stage no child finished (one died on it) did not go well.
    for (int n : order) {
        if (well.count(n)) continue;
        allWell = false;
        if (failed) failed->push_back(n);
    }
    if (failed) std::sort(failed->begin(), failed->end());
    return allWell;
}

} // namespace solver
