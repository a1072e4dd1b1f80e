#pragma once

#include <optional>

namespace engine {

class SettingsStore;

// Where the window was and how big, kept in the settings store across launches:
// "WindowWidth" and "WindowHeight" (the size it had in a window, also while full
// screen), "WindowX" and "WindowY" (its position, when the desktop told it), and
// "WindowFullScreen" (1 or 0). Values that cannot be a window (a size below the
// window's minimum or beyond any screen) are ignored, so a damaged or hand-edited
// store only costs the remembered placement.
struct WindowPlacement {
    static constexpr int kMinWidth = 90;
    static constexpr int kMinHeight = 160;
    static constexpr int kMaxSide = 16384;

    std::optional<int> width, height;
    std::optional<int> x, y;
    bool fullScreen = false;

    static WindowPlacement load(const SettingsStore& store);
    // Writes only what differs from what is stored.
    void save(SettingsStore& store) const;
};

} // namespace engine
