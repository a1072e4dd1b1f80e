/*
 * Keeps sign-in state in memory and achievement progress as one JSON text in the settings store.
 * Each request only posts a callback to queue_; beginFrame() releases the due ones, and the work
 * is done inside them. Sign-in state is therefore tested when a load or report runs, not when it
 * is made, and each answer is traced before the caller's function is called.
 */
#include "platform/sdk/LocalGameService.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/storage/SettingsStore.h"

namespace engine {

namespace {

// Parsing without exceptions gives a discarded value for bad text; that, like any JSON that is not
// an object, reads as an empty table.
nlohmann::json readTable(const SettingsStore& store) {
    auto table = nlohmann::json::parse(store.getString(LocalGameService::kAchievementsKey), nullptr, false);
    return table.is_object() ? table : nlohmann::json::object();
}

} // namespace

LocalGameService::LocalGameService(Engine& engine, SettingsStore& store, bool offline,
                                   std::vector<std::string> declared, Ticks signInDelay)
    : engine_(engine), store_(store), offline_(offline), declared_(std::move(declared)), signInDelay_(signInDelay),
      queue_("game service callback") {
    engine_.join(kSlot, *this);
}

LocalGameService::~LocalGameService() {
    // Queued lambdas hold this, so the queue is stopped before the object goes.
    queue_.stop();
    engine_.leave(*this);
}

void LocalGameService::authenticate(std::function<void(bool)> done) {
    queue_.post(signInDelay_, CallbackQueue::Thread::Main, [this, done = std::move(done)] {
        const bool ok = !offline_ && store_.getInt(kSignInKey, 1) != 0;
        // Set before done runs, so the callback sees the new state; a failed attempt also clears
        // an earlier sign-in.
        authenticated_ = ok;
        engine_.record("game_service", {{"event", "sign_in"}, {"ok", ok}});
        if (done) done(ok);
    });
}

std::vector<GameService::Achievement> LocalGameService::storedAchievements() const {
    std::vector<Achievement> list;
    const nlohmann::json table = readTable(store_);
    for (auto it = table.begin(); it != table.end(); ++it) {
        const nlohmann::json& entry = it.value();
        Achievement a;
        a.id = it.key();
        a.percentCompleted = entry.value("percent", 0.0);
        a.completed = entry.value("completed", false);
        list.push_back(a);
    }
    return list;
}

void LocalGameService::loadAchievements(std::function<void(const std::vector<Achievement>&)> done) {
    queue_.post(0, CallbackQueue::Thread::Main, [this, done = std::move(done)] {
        std::map<std::string, Achievement> all;
        if (authenticated_) {
            for (const auto& id : declared_) all[id] = Achievement{id, 0, false};
            // Stored progress replaces the zero entry of a declared id and adds undeclared ones;
            // the map leaves one entry per id, in id order.
            for (const auto& a : storedAchievements()) all[a.id] = a;
        }
        std::vector<Achievement> list;
        for (auto& [id, a] : all) list.push_back(a);
        engine_.record("game_service", {{"event", "achievements"}, {"count", list.size()}});
        if (done) done(list);
    });
}

void LocalGameService::reportProgress(const std::string& achievementId, double percent,
                                      std::function<void(bool)> done) {
    queue_.post(0, CallbackQueue::Thread::Main, [this, achievementId, percent, done = std::move(done)] {
        const bool ok = authenticated_ && !achievementId.empty();
        if (ok) {
            auto table = readTable(store_);
            auto& entry = table[achievementId];
            // The larger of stored and reported is kept: 60 stored and 40 reported leaves 60. A
            // completed flag already stored stays true whatever the percent.
            const double kept = std::max(entry.is_object() ? entry.value("percent", 0.0) : 0.0, percent);
            const bool completed = (entry.is_object() && entry.value("completed", false)) || kept >= 100.0;
            entry = {{"percent", kept}, {"completed", completed}};
            store_.setString(kAchievementsKey, table.dump());
        }
        // The trace carries the percent as reported, not the one kept.
        engine_.record("game_service", {{"event", "report"}, {"id", achievementId}, {"percent", percent}, {"ok", ok}});
        if (done) done(ok);
    });
}

void LocalGameService::beginFrame() { queue_.release(engine_.time().realTicks(), engine_.headless()); }

} // namespace engine
