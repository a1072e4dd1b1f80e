#pragma once

#include <memory>
#include <string>

#include "foundation/SingletonComponent.h"
#include "platform/sdk/Notifications.h"
#include "services/PushNotificationMessages.h"

// Reminds an absent player to come back. Whenever the app goes to the background it
// schedules three reminders, 24, 48 and 72 hours ahead, each with a message drawn at
// random from the message table; whenever the app starts or comes back it cancels
// every pending and every shown reminder of the app.
class LocalNotificationManager : public SingletonComponent<LocalNotificationManager> {
public:
    static constexpr const char* channelIdAndroid = "com.kq.qav.sdk.ANDROID";

    // The title and text of the message drawn last.
    std::string title;
    std::string body;
    // Scene setting: the message table.
    std::shared_ptr<PushNotificationMessages> messages = PushNotificationMessages::FriendlyReminders();
    // Requests for notification permission counted by the start-up chain.
    int requestAuthorizationCount = 0;

    void start() override;
    void onApplicationPause(bool pause) override;

    void ClearNotification();
    void SetMessages();
    std::string GetitleMessage(int i) const;
    std::string GetBodyMessage(int i) const;
    void SetNotification(const std::string& title, const std::string& body);
    void SetOneDayNotificaiton();
    void CreateTimedNotification(int hour);
    // The reminder `hour` hours from now with a newly drawn message.
    engine::Notifications::Notification TimedNotification(int hour);
    void RequestAuthorization();

private:
    int drawMessage() const;
    static void registerChannel(engine::Notifications& n);
};
