/*
 * Keeps reminders pending only while the app is in the background. Pausing clears the old ones and
 * schedules a new set, and starting or resuming clears them. Each reminder draws its message into
 * the shared `title` and `body`, then copies them out.
 */
#include "services/LocalNotificationManager.h"

#include "foundation/QAV.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/sdk/LocalClock.h"
#include "platform/sdk/Notifications.h"
#include "platform/sdk/PlatformServices.h"

namespace {

const bool registered = engine::ComponentRegistry::define<LocalNotificationManager>("LocalNotificationManager")
                            .field("requestAuthorizationCount", &LocalNotificationManager::requestAuthorizationCount);

engine::Notifications* service() { return engine::PlatformServices::current().notifications; }

// A missing table or an index outside the list gives empty text, so lists of different lengths
// cannot cause a read past the end.
std::string entry(const std::vector<std::string>* list, int i) {
    if (!list || i < 0 || i >= static_cast<int>(list->size())) return "";
    return (*list)[static_cast<std::size_t>(i)];
}

} // namespace

void LocalNotificationManager::start() {
    ClearNotification();
    SetMessages();
}

// Clearing comes first in both directions: on a pause it removes the earlier set, so repeated
// pauses leave three reminders and not six or nine.
void LocalNotificationManager::onApplicationPause(bool pause) {
    ClearNotification();
    if (!pause) {
        QAV::Log("cancel All Notifications");
        return;
    }
    QAV::Log("setOneDay Notification");
    SetOneDayNotificaiton();
}

void LocalNotificationManager::ClearNotification() {
    if (auto* n = service()) {
        n->cancelAllScheduled();
        n->cancelAllDisplayed();
    }
}

// The draw goes by the number of titles alone. If there are fewer texts than titles, an index past
// the last text gives an empty body.
int LocalNotificationManager::drawMessage() const {
    const int count = messages ? static_cast<int>(messages->pushNotificationProperty.Title().size()) : 0;
    return engine().random().range(0, count);
}

void LocalNotificationManager::SetMessages() {
    const int i = drawMessage();
    title = GetitleMessage(i);
    body = GetBodyMessage(i);
}

std::string LocalNotificationManager::GetitleMessage(int i) const {
    return entry(messages ? &messages->pushNotificationProperty.Title() : nullptr, i);
}

std::string LocalNotificationManager::GetBodyMessage(int i) const {
    return entry(messages ? &messages->pushNotificationProperty.Body() : nullptr, i);
}

void LocalNotificationManager::SetNotification(const std::string& newTitle, const std::string& newBody) {
    title = newTitle;
    body = newBody;
}

// The check looks at the message drawn last and schedules nothing if either half is empty. Each
// TimedNotification call then draws again, so afterwards `title` and `body` hold the message of
// the 72-hour reminder.
void LocalNotificationManager::SetOneDayNotificaiton() {
    if (title.empty() || body.empty()) return;
    std::vector<engine::Notifications::Notification> reminders;
    for (int hour : {24, 48, 72}) reminders.push_back(TimedNotification(hour));
    auto* n = service();
    if (!n) return;
    // Android shows a notification only on a channel that exists, so the channel is registered
    // before anything is sent.
    registerChannel(*n);
    n->sendAll(reminders, channelIdAndroid);
}

void LocalNotificationManager::CreateTimedNotification(int hour) {
    const auto reminder = TimedNotification(hour);
    auto* n = service();
    if (!n) return;
    registerChannel(*n);
    n->send(reminder, channelIdAndroid);
}

// Replaces `title` and `body` as a side effect. The hours become seconds in 64 bits: 24 gives
// 86400, counted from the local clock's present time.
engine::Notifications::Notification LocalNotificationManager::TimedNotification(int hour) {
    SetMessages();
    engine::Notifications::Notification reminder;
    reminder.title = title;
    reminder.text = body;
    reminder.fireTime =
        engine::LocalClock::plusSeconds(engine::LocalClock::now(), static_cast<std::int64_t>(hour) * 3600);
    return reminder;
}

void LocalNotificationManager::registerChannel(engine::Notifications& n) {
    n.registerChannel(
        {channelIdAndroid, "QAV Channel", engine::Notifications::Importance::High, "This channel for QAV Games"});
}

void LocalNotificationManager::RequestAuthorization() { requestAuthorizationCount += 1; }
