#pragma once

#include "platform/storage/SettingsStore.h"

namespace engine {

// The process-wide settings store the game reads and writes. The engine sets it at start;
// tests set one of their own. Until one is set (or after setSettings(nullptr)) this is a
// store that lives in memory only.
SettingsStore& settings();

// Does not take ownership: the caller keeps `store` alive while it is current.
void setSettings(SettingsStore* store);

} // namespace engine
