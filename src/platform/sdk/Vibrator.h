#pragma once

#include <cstdint>

namespace engine {

// The device's vibrator. The game reaches it through the class-wide `vibrate`,
// which honours the class-wide switch (on at start): with the switch off nothing
// happens at all. Every vibration that goes ahead is recorded in the trace as
// "vibrate" with its milliseconds, and then handed to the installed vibrator, if
// any (headless runs install none: they only record).
class Vibrator {
public:
    // An installed vibrator uninstalls itself as it goes.
    virtual ~Vibrator();

    // Makes the device vibrate for `ms` milliseconds (a positive number).
    virtual void rumble(std::int64_t ms) = 0;

    // Vibrates for `ms` milliseconds unless the switch is off; 0 or less does nothing.
    static void vibrate(std::int64_t ms);

    static void setEnabled(bool on);
    static bool enabled();

    // The vibrator `vibrate` drives; null for none. Not owned: the caller keeps it
    // alive while it is installed.
    static void install(Vibrator* vibrator);
    static Vibrator* installed();
};

} // namespace engine
