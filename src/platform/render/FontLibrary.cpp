/*
 * Finds the two DejaVu faces on disk and keeps opened sizes in a least-recently-used cache. font()
 * answers from the cache first; on a miss it needs available() to locate the file and
 * ensureStarted() to start SDL_ttf before it opens the size. open_ and recent_ hold the same keys,
 * and each open_ entry stores its key's place in recent_, so both must change together.
 */
#include "platform/render/FontLibrary.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

FontLibrary& FontLibrary::instance() {
    static FontLibrary* library = new FontLibrary(); // lives to the end of the process
    return *library;
}

FontLibrary::~FontLibrary() { clear(); }

fs::path FontLibrary::findFontFile(bool bold) {
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::vector<fs::path> folders;
    if (const char* dir = std::getenv("SUNNYSIDE_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("/usr/share/fonts/dejavu");
    folders.emplace_back("/usr/share/fonts/TTF");
    folders.emplace_back("/usr/local/share/fonts");
    std::error_code ec;
    for (const auto& folder : folders) {
        const fs::path candidate = folder / name;
        // The error_code overload returns false for a missing folder instead of throwing, so the
        // search goes on.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    // Some systems file it elsewhere under the font tree.
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        if (!fs::is_directory(root, ec)) continue;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == name && it->is_regular_file(ec)) return it->path();
        }
    }
    return {};
}

bool FontLibrary::ensureStarted() {
    if (started_) return true;
    if (startFailed_) return false;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::error(std::string("Texts cannot be drawn: the font engine did not start (") + TTF_GetError() + ")");
        startFailed_ = true;
        return false;
    }
    started_ = true;
    return true;
}

bool FontLibrary::available(bool bold) {
    Face& face = faces_[bold ? 1 : 0];
    // Searched once per face: an empty result is kept too, so a font installed later is not
    // noticed by this process.
    if (!face.searched) {
        face.file = findFontFile(bold);
        face.searched = true;
    }
    if (face.file.empty()) {
        if (!face.reported) {
            Log::error(std::string("Texts cannot be drawn: ") + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf") +
                       " was not found in /usr/share/fonts (install the fonts-dejavu-core package, or point "
                       "SUNNYSIDE_FONT_DIR at a folder holding it)");
            face.reported = true;
        }
        return false;
    }
    return true;
}

TTF_Font* FontLibrary::font(int pixelSize, bool bold) {
    if (pixelSize < 1) pixelSize = 1;
    const Key key{pixelSize, bold};
    if (auto it = open_.find(key); it != open_.end()) {
        // splice moves the list node without invalidating its iterator, so the one stored in open_
        // stays right.
        recent_.splice(recent_.begin(), recent_, it->second.second);
        return it->second.first;
    }
    if (!available(bold) || !ensureStarted()) return nullptr;
    TTF_Font* f = TTF_OpenFont(faces_[bold ? 1 : 0].file.string().c_str(), pixelSize);
    if (!f) {
        Face& face = faces_[bold ? 1 : 0];
        // Shares its flag with available(), so a face logs one problem at most, though opening is
        // tried again on the next call.
        if (!face.reported) {
            Log::error("Texts cannot be drawn: " + face.file.string() + " does not open (" + TTF_GetError() + ")");
            face.reported = true;
        }
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // Makes room before adding, so at most kMaxOpen sizes stay open. Closing ends the life of
    // pointers handed out earlier for that size, so callers must not hold one across later font()
    // calls.
    while (open_.size() >= kMaxOpen && !recent_.empty()) {
        const Key oldest = recent_.back();
        recent_.pop_back();
        TTF_CloseFont(open_[oldest].first);
        open_.erase(oldest);
    }
    recent_.push_front(key);
    open_.emplace(key, std::make_pair(f, recent_.begin()));
    return f;
}

// Pointers from font() die here too. Search results and the started flag stay, so the next font()
// call only has to reopen its size.
void FontLibrary::clear() {
    for (auto& [key, entry] : open_) TTF_CloseFont(entry.first);
    open_.clear();
    recent_.clear();
}

} // namespace engine
