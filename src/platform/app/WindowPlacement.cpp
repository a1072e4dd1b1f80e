/*
 * Reads the window's remembered size, position and full-screen flag from the settings store and
 * writes them back. Size and position are each handled as a pair, so half a pair is never loaded
 * or saved. Both directions share the same keys.
 */
#include "platform/app/WindowPlacement.h"

#include <string_view>

#include "platform/storage/SettingsStore.h"

namespace engine {

namespace {

constexpr std::string_view kWidth = "WindowWidth";
constexpr std::string_view kHeight = "WindowHeight";
constexpr std::string_view kX = "WindowX";
constexpr std::string_view kY = "WindowY";
constexpr std::string_view kFullScreen = "WindowFullScreen";

std::optional<int> stored(const SettingsStore& store, std::string_view key, int min, int max) {
    if (!store.hasKey(key)) return std::nullopt;
    const int value = store.getInt(key);
    if (value < min || value > max) return std::nullopt;
    return value;
}

void write(SettingsStore& store, std::string_view key, int value) {
    // The hasKey test comes first so that a key not stored yet is written whatever its value.
    if (!store.hasKey(key) || store.getInt(key) != value) store.setInt(key, value);
}

} // namespace

WindowPlacement WindowPlacement::load(const SettingsStore& store) {
    WindowPlacement p;
    p.width = stored(store, kWidth, kMinWidth, kMaxSide);
    p.height = stored(store, kHeight, kMinHeight, kMaxSide);
    // A size is only useful whole: a stored 540 by 100 loses its height (below 160), and the width
    // goes with it.
    if (!p.width || !p.height) p.width = p.height = std::nullopt;
    p.x = stored(store, kX, -kMaxSide, kMaxSide);
    p.y = stored(store, kY, -kMaxSide, kMaxSide);
    if (!p.x || !p.y) p.x = p.y = std::nullopt;
    // Any number but 1 counts as not full screen.
    p.fullScreen = store.getInt(kFullScreen, 0) == 1;
    return p;
}

void WindowPlacement::save(SettingsStore& store) const {
    if (width && height) {
        write(store, kWidth, *width);
        write(store, kHeight, *height);
    }
    if (x && y) {
        write(store, kX, *x);
        write(store, kY, *y);
    }
    write(store, kFullScreen, fullScreen ? 1 : 0);
}

} // namespace engine
