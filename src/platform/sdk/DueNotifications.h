#pragma once

#include <ostream>
#include <string>

#include "platform/sdk/LocalClock.h"

namespace engine {

class LocalNotifications;

// What `sunnyside --due-notifications` does: the reminders whose fire time has come
// are printed, one a line ("YYYY-MM-DD HH:MM:SS  title: text"), shown on the desktop
// through `notifier` (notify-send) where it can be started, and marked displayed, so
// the next call does not show them again. A user's timer (cron, a systemd user timer)
// runs it every few minutes.
class DueNotifications {
public:
    // Returns the number of reminders shown.
    static int deliver(LocalNotifications& notifications, const LocalClock::DateTime& now, std::ostream& out,
                       const std::string& notifier = "notify-send");
};

} // namespace engine
