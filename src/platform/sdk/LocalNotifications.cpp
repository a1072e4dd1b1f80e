/*
 * Keeps reminders and channels as JSON texts in the settings store and holds no copy in memory, so
 * each call reads the store again and writes back what it changed. A reminder enters through
 * sendAll() as not displayed, is marked displayed by takeDue() once its time has come, and stays
 * in the list until cancelAllDisplayed() removes it; cancelAllScheduled() removes those still
 * waiting. Fields are checked one by one on reading, and an entry that fails is left out without
 * losing the others. Changes are traced when an engine was given.
 */
#include "platform/sdk/LocalNotifications.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/SettingsStore.h"

namespace engine {

namespace {

using nlohmann::json;

// Bad text parses to a discarded value instead of throwing; that and a value of another kind both
// become an empty value of the wanted type, so callers can loop or look up keys without a test.
json readJson(const SettingsStore& store, const char* key, json::value_t type) {
    json v = json::parse(store.getString(key), nullptr, false);
    if (v.is_discarded()) return json(type);
    return v.type() == type ? v : json(type);
}

// One field of a stored entry: absent gives the fallback, a value of another kind makes
// the whole entry unusable (false).
bool readText(const json& entry, const char* key, std::string& out) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// An absent id leaves out as it was, 0 in a new entry. The range is checked in 64 bits before the
// cast, so 3000000000 is refused rather than wrapped to a negative int; 3.0 is refused too, since
// it is not held as an integer.
bool readId(const json& entry, int& out) {
    auto it = entry.find("id");
    if (it == entry.end()) return true;
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= INT32_MAX) {
        out = static_cast<int>(it->get<std::int64_t>());
        return true;
    }
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= INT32_MAX) {
        out = static_cast<int>(it->get<std::uint64_t>());
        return true;
    }
    return false;
}

bool readFlag(const json& entry, const char* key, bool& out) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// The stored reminder list, read field by field; `dropped` counts entries that could not be
// read (a value of the wrong kind, a fire time that is no time).
std::vector<LocalNotifications::Stored> readList(const SettingsStore& store, int& dropped) {
    std::vector<LocalNotifications::Stored> list;
    dropped = 0;
    for (const json& e : readJson(store, LocalNotifications::kListKey, json::value_t::array)) {
        LocalNotifications::Stored n;
        std::string fireText;
        // An absent field keeps its default from Stored, so an entry without a title or channel is
        // still kept, but one without a readable fire time is not.
        const bool readable = e.is_object() && readId(e, n.id) && readText(e, "title", n.title) &&
                              readText(e, "text", n.text) && readText(e, "fire", fireText) &&
                              readText(e, "channel", n.channel) && readFlag(e, "displayed", n.displayed);
        const auto fire = readable ? LocalClock::parse(fireText) : std::nullopt;
        if (!fire) {
            ++dropped; // a line we cannot read or place in time can never be shown
            continue;
        }
        n.fireTime = *fire;
        list.push_back(std::move(n));
    }
    return list;
}

// Compares with the words importanceName() gives, so writing and reading share one definition; an
// unknown or absent name becomes Default.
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

LocalNotifications::LocalNotifications(SettingsStore& store, Engine* engine) : store_(store), engine_(engine) {
    // A stored list with entries that cannot be read is mended once, keeping the rest.
    int dropped = 0;
    auto list = readList(store_, dropped);
    if (dropped > 0) {
        Log::warning("Stored reminders: " + std::to_string(dropped) + " damaged " +
                     (dropped == 1 ? "entry" : "entries") + " dropped, " + std::to_string(list.size()) + " kept");
        save(list);
    }
}

// n is null for events about the whole list, which are recorded with the event name alone.
void LocalNotifications::trace(const char* event, const Stored* n) {
    if (!engine_) return;
    json fields = n ? toJson(*n) : json::object();
    fields.erase("displayed");
    fields["event"] = event;
    engine_->record("notification", fields);
}

std::vector<LocalNotifications::Stored> LocalNotifications::all() const {
    int dropped = 0;
    return readList(store_, dropped);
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
        std::string name, importance, description;
        // A field of the wrong kind skips this channel alone; absent fields come back as empty
        // text, and an absent importance as Default.
        if (!readText(it.value(), "name", name) || !readText(it.value(), "importance", importance) ||
            !readText(it.value(), "description", description)) {
            continue;
        }
        list.push_back({it.key(), name, importanceFrom(importance), description});
    }
    return list;
}

// Replaces the whole stored list, so callers must pass every entry to be kept, not only the
// changed ones.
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
    // contains() is tested first because operator[] would add a missing key to the table as null.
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
    return sendAll({notification}, channelId).front();
}

std::vector<int> LocalNotifications::sendAll(const std::vector<Notification>& notifications,
                                             const std::string& channelId) {
    std::vector<int> ids;
    if (notifications.empty()) return ids;
    json stored = json::array();
    for (const Stored& n : all()) stored.push_back(toJson(n));
    int id = std::max(store_.getInt(kNextIdKey, 1), 1);
    for (const Notification& notification : notifications) {
        // The counter is stored before the list, so a run that ends between the two writes leaves
        // a gap in the ids instead of using one twice. With the counter at 7, two notifications
        // get 7 and 8 and leave it at 9.
        store_.setInt(kNextIdKey, id + 1);
        const Stored n{id, notification.title, notification.text, notification.fireTime, channelId, false};
        stored.push_back(toJson(n));
        store_.setString(kListKey, stored.dump());
        trace("send", &n);
        ids.push_back(id++);
    }
    return ids;
}

void LocalNotifications::cancelAllScheduled() {
    auto list = all();
    const std::size_t before = list.size();
    std::erase_if(list, [](const Stored& n) { return !n.displayed; });
    // An unchanged list is not written again, but the cancel is traced either way.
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
        // The exact second counts as due: at 10:00:00 a reminder for 10:00:00 is taken and one for
        // 10:00:01 waits.
        if (n.displayed || LocalClock::toLocalSeconds(n.fireTime) > at) continue;
        n.displayed = true;
        due.push_back(n);
    }
    if (due.empty()) return due;
    // The stored list keeps its sending order; only the returned copies are sorted by fire time,
    // and the stable sort leaves ties as sent.
    save(list);
    std::stable_sort(due.begin(), due.end(), [](const Stored& a, const Stored& b) {
        return LocalClock::toLocalSeconds(a.fireTime) < LocalClock::toLocalSeconds(b.fireTime);
    });
    for (const Stored& n : due) trace("displayed", &n);
    return due;
}

} // namespace engine
