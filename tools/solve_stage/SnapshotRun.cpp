/*
 * Shares one start of the game among many plans by forking twice. SnapshotRun::run forks a stage
 * child, whose Server runs the game until afterFrame finds the shared frame; serve then forks a
 * grandchild per plan, and each returns into the same frame loop with its own script. A grandchild
 * leaves its result in a slot file, the stage child gathers these into batch.json, and the caller
 * reads that file. Files are the only way results travel between the processes, so a missing or
 * unreadable one is how a failure shows.
 */
#include "SnapshotRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "EggWatch.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessDriver.h"
#include "platform/app/LaunchOptions.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/input/InputScript.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "screens/UIManager.h"

namespace solver {

namespace fs = std::filesystem;

namespace {

// Linux lists one entry per thread in this folder. If it can't be opened the count is 0, which the
// caller's test for exactly one thread also turns down.
int threadCount() {
    std::error_code ec;
    int n = 0;
    for (auto it = fs::directory_iterator("/proc/self/task", ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
}

std::optional<nlohmann::json> readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void writeJson(const fs::path& file, const nlohmann::json& j) {
    // The stream closes on return and so writes its buffer out; this matters because the callers
    // leave through _exit, which runs no destructors.
    std::ofstream out(file, std::ios::trunc);
    out << j.dump();
}

// The stage child: starts the game, and at the shared frame becomes the parent
// of one grandchild per plan. Only returns in a grandchild, or when no shared
// start could be made.
class Server {
public:
    Server(const StageSetup& setup, const std::vector<PressPlan>& plans, const fs::path& work, int jobs)
        : setup_(setup), plans_(plans), work_(work), jobs_(jobs) {}

    void run() {
        // The earliest touch-down of all plans limits the shared part: with first presses at 6.3
        // and 5.9 it must end before 5.9, or the second plan would lose its press.
        double first = 1e9;
        for (const PressPlan& p : plans_) {
            auto parsed = engine::InputScript::parseText(p.script(), "plan");
            // Returning before the game starts leads to exit code 1 and no batch.json, so the
            // caller gets no result.
            if (!parsed.ok()) return;
            scripts_.push_back(std::move(parsed.events));
            if (!p.empty()) first = std::min(first, p.presses().front().down);
        }
        firstEvent_ = engine::secondsToTicks(first);
        stopAt_ = engine::secondsToTicks(setup_.seconds);

        engine::LaunchOptions options;
        options.headless = true;
        options.stage = setup_.stage;
        options.seconds = setup_.seconds;
        options.dataDir = (work_ / "data").string();

        EggWatch::Rules rules;
        rules.stopOnCrack = setup_.stopEarly;
        rules.seeSolid = setup_.seeSolid;
        if (!setup_.stopEarly) rules.stillSeconds = 1e9;
        engine::Application::Hooks hooks;
        hooks.settingsInMemory = [this](engine::SettingsStore& store) { StageAttempt::seedSettings(store, setup_); };
        hooks.afterFrame = [this](engine::Engine& e, engine::HeadlessDriver& d) { afterFrame(e, d); };
        engine::Application::run(
            options, setup_.executable,
            [&](engine::Engine& engine) {
                engine::ResourceStore* store = engine::ResourceStore::current();
                engine::Template* scene = store ? store->findTemplate("Scenes/Main") : nullptr;
                // Without the scene watch_ stays null, and afterFrame quits instead of forking.
                if (!scene) return;
                scene->instantiate(nullptr, true);
                // The watch refers to result_ in this object. Both are copied by a fork, so each
                // grandchild fills in a result of its own.
                watch_ = std::make_unique<EggWatch>(engine, rules, result_);
                engine.join(engine::SystemSlot::Observer, *watch_);
            },
            hooks);
        // A grandchild whose run reached its end of time.
        if (plan_ >= 0) finish();
    }

private:
    void afterFrame(engine::Engine& e, engine::HeadlessDriver& driver) {
        if (plan_ >= 0) {
            if (e.quitRequested() || e.time().realTicks() >= stopAt_) finish();
            return;
        }
        if (forked_) return;
        // As soon as the stage is up, or at the latest before the frame that
        // hands over the first press: soon enough, the outside services' stand-ins
        // answer on threads of their own, which a fork would not take along.
        UIManager* ui = UIManager::Instance();
        const bool stageUp = ui && ui->currState == Enums::UISTATE::INGAME;
        // Example: with the first press at 6.0 s and no stage up yet, this waits while the clock
        // is before about 5.967 s, one thirtieth of a second ahead of the press.
        if (!stageUp && e.time().realTicks() + engine::kTicksPerSecond / 30 < firstEvent_) return;
        // Set before anything else so that the frames that may still follow a quit don't try
        // again.
        forked_ = true;
        if (threadCount() != 1 || !watch_) return e.quit();
        serve(driver);
    }

    // Forks the grandchildren and collects what they found; never returns in
    // this process, only in each grandchild.
    void serve(engine::HeadlessDriver& driver) {
        std::vector<AttemptResult> results(plans_.size());
        std::map<pid_t, std::pair<std::size_t, int>> running;
        std::vector<int> freeSlots;
        // Filled from the highest number down, so that slot 0 is taken first from the back.
        for (int s = jobs_ - 1; s >= 0; --s) freeSlots.push_back(s);
        auto slotFile = [&](int slot) { return work_ / ("snap" + std::to_string(slot) + ".json"); };
        auto collect = [&] {
            int status = 0;
            const pid_t done = ::wait(&status);
            auto it = running.find(done);
            if (done <= 0 || it == running.end()) return;
            const auto [index, slot] = it->second;
            running.erase(it);
            freeSlots.push_back(slot);
            if (auto j = readJson(slotFile(slot))) {
                results[index] = AttemptResult::fromJson(*j);
            } else {
                // The exit status is not looked at; a grandchild without a readable file counts as
                // failed, and its plan keeps its place in the list.
                results[index].ending = "failed";
            }
        };
        for (std::size_t i = 0; i < plans_.size(); ++i) {
            while (freeSlots.empty()) collect();
            const int slot = freeSlots.back();
            // A file left by the slot's previous user would otherwise be taken for this plan's
            // result if the grandchild died before writing.
            fs::remove(slotFile(slot));
            // Output still buffered at a fork is copied into the new process and would be printed
            // by both.
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                // From here on plan_ marks this process as a grandchild, and afterFrame only looks
                // for the end of the run. The last press is set now because the watch was made
                // before any plan was chosen.
                plan_ = static_cast<long>(i);
                resultFile_ = slotFile(slot);
                driver.setScript(scripts_[i]);
                watch_->setLastPress(plans_[i].end());
                return;
            }
            // The slot is taken off the free list only after a successful fork, so it stays
            // available here.
            if (child < 0) {
                results[i].ending = "failed";
                continue;
            }
            freeSlots.pop_back();
            running[child] = {i, slot};
        }
        while (!running.empty()) collect();
        nlohmann::json all = nlohmann::json::array();
        for (const AttemptResult& r : results) all.push_back(r.toJson());
        writeJson(work_ / "batch.json", all);
        std::fflush(nullptr);
        ::_exit(0);
    }

    void finish() {
        result_.ran = true;
        if (result_.ending.empty()) result_.ending = "time";
        // Reads the settings as they stand in this process; for a won run storedStage keeps what
        // result_ already holds.
        if (!result_.won) result_.storedStage = engine::settings().getInt("Stage");
        writeJson(resultFile_, result_.toJson());
        std::fflush(nullptr);
        ::_exit(0);
    }

    // Held by reference: the setup and the plans must outlive the server.
    const StageSetup& setup_;
    const std::vector<PressPlan>& plans_;
    fs::path work_;
    int jobs_;
    std::vector<std::vector<engine::ScriptEvent>> scripts_;
    engine::Ticks firstEvent_ = 0;
    engine::Ticks stopAt_ = 0;
    AttemptResult result_;
    std::unique_ptr<EggWatch> watch_;
    bool forked_ = false;
    long plan_ = -1; // in a grandchild, the plan it plays
    fs::path resultFile_;
};

} // namespace

// Results come back in the order of the plans, one for each. No result means that the batch as a
// whole could not be played, while a single failed plan is an entry ending in "failed".
std::optional<std::vector<AttemptResult>> SnapshotRun::run(const StageSetup& setup, const std::vector<PressPlan>& plans,
                                                           const fs::path& workFolder, int jobs) {
    if (setup.throughMenu || !setup.script.empty() || plans.empty()) return std::nullopt;
    fs::create_directories(workFolder);
    const fs::path batch = workFolder / "batch.json";
    // An older batch.json must not pass for the answer of a child that wrote none.
    fs::remove(batch);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The game's own warnings would drown the search's report.
        if (!std::freopen("/dev/null", "w", stderr)) std::fclose(stderr);
        try {
            // At least one slot is needed, since serve waits for a free one before each fork.
            // Exceptions are caught below so that the child can't unwind into the caller's code
            // and carry on as a second copy of it.
            Server(setup, plans, workFolder, std::max(1, jobs)).run();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(1);
    }
    if (child < 0) return std::nullopt;
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto j = readJson(batch);
    // The file decides, not the child's exit code; the size must match because results are paired
    // with plans by position.
    if (!j || !j->is_array() || j->size() != plans.size()) return std::nullopt;
    std::vector<AttemptResult> results;
    for (const auto& r : *j) results.push_back(AttemptResult::fromJson(r));
    return results;
}

} // namespace solver
