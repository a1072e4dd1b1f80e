/*
 * Takes the due reminders, prints each one and, if the notifier program is available, also starts
 * it once per reminder. Printing comes first and does not depend on the notifier, so a failed
 * start costs only the desktop popup and a warning.
 */
#include "platform/sdk/DueNotifications.h"

#include "platform/core/Log.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/ProcessLauncher.h"

namespace engine {

namespace {

// High and Default share "normal"; every other importance becomes "low".
const char* urgencyOf(Notifications::Importance importance) {
    switch (importance) {
        case Notifications::Importance::High:
        case Notifications::Importance::Default: return "normal";
        default: return "low";
    }
}

} // namespace

int DueNotifications::deliver(LocalNotifications& notifications, const LocalClock::DateTime& now, std::ostream& out,
                              const std::string& notifier) {
    const auto due = notifications.takeDue(now);
    if (due.empty()) return 0;
    const auto channels = notifications.channels();
    const bool canShow = !notifier.empty() && ProcessLauncher::available(notifier);
    if (!canShow && !notifier.empty())
        Log::info("Reminders are printed only: " + notifier + " is not installed (Debian package libnotify-bin)");
    for (const auto& n : due) {
        out << LocalClock::format(n.fireTime) << "  " << n.title << ": " << n.text << "\n";
        if (!canShow) continue;
        // A reminder whose channel id is not in the list keeps Default, and so gets "normal"
        // urgency.
        Notifications::Importance importance = Notifications::Importance::Default;
        for (const auto& c : channels)
            if (c.id == n.channel) importance = c.importance;
        // "--" ends the options: a title that starts with '-' is still a title.
        const auto r = ProcessLauncher::run({notifier, "--app-name=Sunnyside",
                                             std::string("--urgency=") + urgencyOf(importance), "--", n.title, n.text});
        if (!r.started) Log::playerWarning("Cannot show a reminder with " + notifier + ": " + r.error);
    }
    out.flush();
    // Counts every reminder taken, including those that were only printed.
    return static_cast<int>(due.size());
}

} // namespace engine
