#pragma once

#include <memory>

#include "services/PushNotificationProperty.h"

// The table of reminder messages the local notifications draw from.
class PushNotificationMessages {
public:
    PushNotificationProperty pushNotificationProperty;

    // The game's own table of friendly reminders.
    static std::shared_ptr<PushNotificationMessages> FriendlyReminders();
};
