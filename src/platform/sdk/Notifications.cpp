/*
 * Gives the fixed words for the importance levels and a default sendAll() that calls send() for
 * each notification in turn, returning the ids in that order.
 */
#include "platform/sdk/Notifications.h"

namespace engine {

const char* Notifications::importanceName(Importance importance) {
    switch (importance) {
        case Importance::None: return "none";
        case Importance::Min: return "min";
        case Importance::Low: return "low";
        case Importance::Default: return "default";
        case Importance::High: return "high";
    }
    // Reached only by a value outside the named levels.
    return "default";
}

std::vector<int> Notifications::sendAll(const std::vector<Notification>& notifications, const std::string& channelId) {
    std::vector<int> ids;
    ids.reserve(notifications.size());
    for (const Notification& n : notifications) ids.push_back(send(n, channelId));
    return ids;
}

} // namespace engine
