/*
 * Checks that stages run in child processes are each done once and that their results reach the
 * parent. Each test passes a list of stages and a callback that fills a JSON row in the child,
 * then judges the returned rows and the overall result in the parent. The scratch directory is
 * made before each test and removed after it.
 */
#include "../StageWorkers.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using solver::StageWorkers;

class StageWorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        work_ = fs::temp_directory_path() / ("stage_workers." + std::to_string(::getpid()));
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(work_); }

    fs::path work_;
};

TEST_F(StageWorkersTest, EveryStageIsDoneOnceAndItsRowComesBack) {
    // More jobs than stages, fewer, and one: each stage is done by exactly one
    // worker, whatever the order it is handed out in.
    for (int jobs : {1, 3, 12}) {
        const std::vector<int> stages = {7, 3, 9, 1, 2, 8, 4};
        std::map<int, nlohmann::json> rows;
        const bool ok = StageWorkers(work_, jobs)
                            .run(
                                stages,
                                [](solver::AttemptPool&, int n, nlohmann::json& row) {
                                    // The row carries the child's process id back, which is how
                                    // the parent can tell who did the stage.
                                    row = {{"stage", n}, {"twice", 2 * n}, {"worker", ::getpid()}};
                                    return true;
                                },
                                rows);
        EXPECT_TRUE(ok) << jobs;
        ASSERT_EQ(rows.size(), stages.size()) << jobs;
        std::set<int> workers;
        for (int n : stages) {
            EXPECT_EQ(rows[n].at("twice").get<int>(), 2 * n) << jobs;
            workers.insert(rows[n].at("worker").get<int>());
        }
        // The stages are done in child processes, never in this one.
        EXPECT_EQ(workers.count(::getpid()), 0u) << jobs;
        // Only an upper bound, since one worker may do several stages: 12 jobs over 7 stages allow
        // at most 7 workers.
        EXPECT_LE(workers.size(), static_cast<std::size_t>(std::min<int>(jobs, 7))) << jobs;
    }
}

TEST_F(StageWorkersTest, AStageThatFailsOrKillsItsWorkerIsNotReportedAsWell) {
    auto failing = [](int bad, bool die) {
        return [=](solver::AttemptPool&, int n, nlohmann::json& row) {
            // This exits before the row is filled, so a killed worker leaves no row for stage 3,
            // while a plain failure returns false with its row already set.
            if (n == bad && die) std::_Exit(3);
            row = {{"stage", n}};
            return n != bad;
        };
    };
    for (bool die : {false, true}) {
        std::map<int, nlohmann::json> rows;
        std::vector<int> failed;
        EXPECT_FALSE(StageWorkers(work_, 2).run({1, 2, 3, 4, 5}, failing(3, die), rows, &failed)) << die;
        EXPECT_EQ(failed, std::vector<int>{3}) << die;
        // What the other stages found is kept all the same.
        for (int n : {1, 2, 4, 5}) EXPECT_EQ(rows.count(n), 1u) << n << " " << die;
        EXPECT_EQ(rows.count(3), die ? 0u : 1u) << die;
    }
}

} // namespace
