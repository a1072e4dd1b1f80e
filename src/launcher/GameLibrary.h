#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/GameEntry.h"

namespace launcher {

// The game and its engine, built as one shared library (kFileName) that the launcher
// opens only for a run of the game: answering --help, --version or a bad flag loads
// neither it nor SDL and the many libraries those bring.
class GameLibrary {
public:
    static constexpr const char* kFileName = "libsunnyside_game.so";

    // Where the library may be, in order: beside the program (a build tree, a portable
    // copy), then the installed game's private library folder, both seen from `program`.
    static std::vector<std::filesystem::path> places(const std::filesystem::path& program);

    // The game's entry from the first of `places` that holds the library; null when none
    // does or the library cannot be loaded, with `error` naming the file and the reason.
    static GameEntry open(const std::vector<std::filesystem::path>& places, std::string& error);
};

} // namespace launcher
