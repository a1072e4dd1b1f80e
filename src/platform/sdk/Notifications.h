#pragma once

#include <string>
#include <vector>

#include "platform/sdk/LocalClock.h"

namespace engine {

// The device's local notifications: channels, and reminders that the device shows
// at a local date and time even when the game is not running.
class Notifications {
public:
    enum class Importance { None, Min, Low, Default, High };

    struct Channel {
        std::string id;
        std::string name;
        Importance importance = Importance::Default;
        std::string description;
    };

    struct Notification {
        std::string title;
        std::string text;
        LocalClock::DateTime fireTime; // local time
    };

    virtual ~Notifications() = default;

    // Registers or updates a channel by its id.
    virtual void registerChannel(const Channel& channel) = 0;
    // Schedules a notification on a channel; returns its identifier.
    virtual int send(const Notification& notification, const std::string& channelId) = 0;
    // Schedules several notifications on one channel, in their order, as that many sends
    // would; returns their identifiers in the same order.
    virtual std::vector<int> sendAll(const std::vector<Notification>& notifications, const std::string& channelId);
    // Removes every notification that has not been shown yet.
    virtual void cancelAllScheduled() = 0;
    // Removes every notification that has been shown.
    virtual void cancelAllDisplayed() = 0;

    static const char* importanceName(Importance importance);
};

} // namespace engine
