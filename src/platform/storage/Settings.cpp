/*
 * Hands out the current store through an atomic pointer, so threads may read it while another sets
 * it.
 */
#include "platform/storage/Settings.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<SettingsStore*> current{nullptr};

SettingsStore& unsavedStore() {
    // Made on first need and kept until the process ends; its values are not carried over to a
    // store set later.
    static const std::unique_ptr<SettingsStore> store = SettingsStore::openInMemory();
    return *store;
}

} // namespace

SettingsStore& settings() {
    SettingsStore* store = current.load(std::memory_order_acquire);
    return store != nullptr ? *store : unsavedStore();
}

void setSettings(SettingsStore* store) { current.store(store, std::memory_order_release); }

} // namespace engine
