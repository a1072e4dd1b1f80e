#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The game's one typeface, DejaVu Sans (regular and bold, from the fonts-dejavu-core
// package), opened at the pixel sizes texts ask for. The files are looked for at
// run time; when they are missing, texts draw nothing and the log says why, once.
class FontLibrary {
public:
    static FontLibrary& instance();

    // Where the regular or the bold face lives; empty when it is not installed.
    // $SUNNYSIDE_FONT_DIR is searched first, then the usual system folders.
    static std::filesystem::path findFontFile(bool bold);

    // The face at a size of `pixelSize` pixels to the em; null when the font is missing.
    TTF_Font* font(int pixelSize, bool bold);
    bool available(bool bold = false);

    // Closes every open size (kept open: at most kMaxOpen, least recently used closed first).
    void clear();
    static constexpr std::size_t kMaxOpen = 48;

private:
    FontLibrary() = default;
    ~FontLibrary();
    bool ensureStarted();

    struct Face {
        std::filesystem::path file;
        bool searched = false;
        bool reported = false;
    };
    Face faces_[2];
    using Key = std::pair<int, bool>;
    std::map<Key, std::pair<TTF_Font*, std::list<Key>::iterator>> open_;
    std::list<Key> recent_; // most recently used first
    bool started_ = false;
    bool startFailed_ = false;
};

} // namespace engine
