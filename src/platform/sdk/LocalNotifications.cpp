#include "platform/sdk/LocalNotifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/storage/SettingsStore.h"

namespace engine {

namespace {

using nlohmann::json;

json readJson(const SettingsStore& store, const char* key, json::value_t type) {
    json v = json::parse(store.getString(key), nullptr, false);
    return v.type() == type ? v : json(type);
}

Notifications::Importance importanceFrom(const std::string& name) {
    for (auto i : {Notifications::Importance::None, Notifications::Importance::Min, Notifications::Importance::Low,
                   Notifications::Importance::Default, Notifications::Importance::High}) {
        if (name == Notifications::importanceName(i)) return i;
    }
    return Notifications::Importance::Default;
}

json toJson(const LocalNotifications::Stored& n) {
    return {{"id", n.id},           {"title", n.title},
            {"text", n.text},       {"fire", LocalClock::format(n.fireTime)},
            {"channel", n.channel}, {"displayed", n.displayed}};
}

} // namespace

LocalNotifications::LocalNotifications(SettingsStore& store, Engine* engine) : store_(store), engine_(engine) {}

void LocalNotifications::trace(const char* event, const Stored* n) {
    if (!engine_) return;
    json fields = n ? toJson(*n) : json::object();
    fields.erase("displayed");
    fields["event"] = event;
    engine_->record("notification", fields);
}

std::vector<LocalNotifications::Stored> LocalNotifications::all() const {
    std::vector<Stored> list;
    for (const json& e : readJson(store_, kListKey, json::value_t::array)) {
        if (!e.is_object()) continue;
        const auto fire = LocalClock::parse(e.value("fire", std::string()));
        if (!fire) continue; // a line we cannot place in time can never be shown
        Stored n;
        n.id = e.value("id", 0);
        n.title = e.value("title", std::string());
        n.text = e.value("text", std::string());
        n.fireTime = *fire;
        n.channel = e.value("channel", std::string());
        n.displayed = e.value("displayed", false);
        list.push_back(std::move(n));
    }
    return list;
}

std::vector<LocalNotifications::Stored> LocalNotifications::scheduled() const {
    auto list = all();
    std::erase_if(list, [](const Stored& n) { return n.displayed; });
    return list;
}

std::vector<Notifications::Channel> LocalNotifications::channels() const {
    std::vector<Channel> list;
    const json table = readJson(store_, kChannelsKey, json::value_t::object);
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (!it.value().is_object()) continue;
        list.push_back({it.key(), it.value().value("name", std::string()),
                        importanceFrom(it.value().value("importance", std::string())),
                        it.value().value("description", std::string())});
    }
    return list;
}

void LocalNotifications::save(const std::vector<Stored>& list) {
    json arr = json::array();
    for (const Stored& n : list) arr.push_back(toJson(n));
    store_.setString(kListKey, arr.dump());
}

void LocalNotifications::registerChannel(const Channel& channel) {
    json table = readJson(store_, kChannelsKey, json::value_t::object);
    const json entry = {{"name", channel.name},
                        {"importance", importanceName(channel.importance)},
                        {"description", channel.description}};
    if (table.contains(channel.id) && table[channel.id] == entry) return; // nothing changes
    table[channel.id] = entry;
    store_.setString(kChannelsKey, table.dump());
    if (engine_)
        engine_->record("notification", {{"event", "channel"},
                                         {"channel", channel.id},
                                         {"name", channel.name},
                                         {"importance", importanceName(channel.importance)}});
}

int LocalNotifications::send(const Notification& notification, const std::string& channelId) {
    auto list = all();
    const int id = std::max(store_.getInt(kNextIdKey, 1), 1);
    store_.setInt(kNextIdKey, id + 1);
    Stored n{id, notification.title, notification.text, notification.fireTime, channelId, false};
    list.push_back(n);
    save(list);
    trace("send", &n);
    return id;
}

void LocalNotifications::cancelAllScheduled() {
    auto list = all();
    const std::size_t before = list.size();
    std::erase_if(list, [](const Stored& n) { return !n.displayed; });
    if (list.size() != before) save(list);
    trace("cancel_scheduled", nullptr);
}

void LocalNotifications::cancelAllDisplayed() {
    auto list = all();
    const std::size_t before = list.size();
    std::erase_if(list, [](const Stored& n) { return n.displayed; });
    if (list.size() != before) save(list);
    trace("cancel_displayed", nullptr);
}

std::vector<LocalNotifications::Stored> LocalNotifications::takeDue(const LocalClock::DateTime& now) {
    auto list = all();
    const std::int64_t at = LocalClock::toLocalSeconds(now);
    std::vector<Stored> due;
    for (Stored& n : list) {
        if (n.displayed || LocalClock::toLocalSeconds(n.fireTime) > at) continue;
        n.displayed = true;
        due.push_back(n);
    }
    if (due.empty()) return due;
    save(list);
    std::stable_sort(due.begin(), due.end(), [](const Stored& a, const Stored& b) {
        return LocalClock::toLocalSeconds(a.fireTime) < LocalClock::toLocalSeconds(b.fireTime);
    });
    for (const Stored& n : due) trace("displayed", &n);
    return due;
}

} // namespace engine
