#include "services/LocalNotificationManager.h"

#include "platform/ComponentRegistry.h"

namespace {
const bool registered = engine::ComponentRegistry::define<LocalNotificationManager>("LocalNotificationManager");
}
