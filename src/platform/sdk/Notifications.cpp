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
    return "default";
}

} // namespace engine
