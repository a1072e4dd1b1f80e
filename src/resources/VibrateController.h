#pragma once

#include <cstdint>

#include "platform/core/Component.h"

// The play field's door to the phone's vibrator: hands a duration in
// milliseconds to the vibration plug-in, which vibrates only while its
// class-wide switch is on.
class VibrateController : public engine::Component {
public:
    void Vib(std::int32_t ms);
    void DoVibrate(std::int64_t ms);
};
