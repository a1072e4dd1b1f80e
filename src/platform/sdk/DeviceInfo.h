#pragma once

#include <string>

namespace engine {

// What the system says about the device the game runs on.
class DeviceInfo {
public:
    // The device's name as the system reports it: the machine's host name.
    // "Unknown device" when the system has none to give.
    static std::string deviceName();
};

} // namespace engine
