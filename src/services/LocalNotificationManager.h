#pragma once

#include "foundation/SingletonComponent.h"

// Local reminder notifications.
class LocalNotificationManager : public SingletonComponent<LocalNotificationManager> {
public:
    // Requests for notification permission counted by the start-up chain.
    int requestAuthorizationCount = 0;
};
