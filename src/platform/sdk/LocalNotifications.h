#pragma once

#include <string>
#include <vector>

#include "platform/sdk/Notifications.h"

namespace engine {

class Engine;
class SettingsStore;

// Local notifications on the desktop, kept in the settings database so that they
// outlive the run: a user's own timer runs `sunnyside --due-notifications`, which
// shows the reminders whose time has come (see takeDue).
//
// Stored under kChannelsKey (a JSON object: channel id -> {name, importance,
// description}) and kListKey (a JSON array of {id, title, text, fire
// "YYYY-MM-DD HH:MM:SS" local time, channel, displayed}); a damaged value reads as
// empty. Trace: kind "notification" with "event" channel, send, cancel_scheduled,
// cancel_displayed or displayed, and the notification's fields.
// Call from the main thread.
class LocalNotifications : public Notifications {
public:
    static constexpr const char* kChannelsKey = "svc.notifications.channels";
    static constexpr const char* kListKey = "svc.notifications.list";
    static constexpr const char* kNextIdKey = "svc.notifications.next_id";

    struct Stored {
        int id = 0;
        std::string title;
        std::string text;
        LocalClock::DateTime fireTime;
        std::string channel;
        bool displayed = false;
        bool operator==(const Stored&) const = default;
    };

    // `engine` may be null (no trace).
    LocalNotifications(SettingsStore& store, Engine* engine);

    void registerChannel(const Channel& channel) override;
    int send(const Notification& notification, const std::string& channelId) override;
    // Reads the stored list once for all of them; each one is still stored (and traced)
    // before the next, as with that many sends.
    std::vector<int> sendAll(const std::vector<Notification>& notifications, const std::string& channelId) override;
    void cancelAllScheduled() override;
    void cancelAllDisplayed() override;

    // Everything kept, in the order it was sent.
    std::vector<Stored> all() const;
    std::vector<Stored> scheduled() const;
    std::vector<Channel> channels() const;

    // The reminders not yet shown whose fire time is at or before `now`, earliest
    // first (ties in sending order); they are marked displayed.
    std::vector<Stored> takeDue(const LocalClock::DateTime& now);

private:
    void save(const std::vector<Stored>& list);
    void trace(const char* event, const Stored* n);

    SettingsStore& store_;
    Engine* engine_;
};

} // namespace engine
