#include "platform/sdk/DeviceInfo.h"

#include <climits>
#include <cstring>

#include <unistd.h>

namespace engine {

std::string DeviceInfo::deviceName() {
#ifdef HOST_NAME_MAX
    char name[HOST_NAME_MAX + 1] = {};
#else
    char name[256] = {};
#endif
    // A name that fills the buffer may come back without its terminator.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "Unknown device";
    return std::string(name, strnlen(name, sizeof name - 1));
}

} // namespace engine
