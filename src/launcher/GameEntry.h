#pragma once

// The one function the game library exports: the launcher (src/main.cpp) enters the
// game through it with the program's own arguments. A run of the game ends the process
// itself with its exit status once everything has stopped; --help and the like return
// their status. Defined in src/GameEntry.cpp.
extern "C" int sunnyside_game_main(int argc, char** argv);

namespace launcher {

inline constexpr const char* kGameEntryName = "sunnyside_game_main";
using GameEntry = int (*)(int argc, char** argv);

} // namespace launcher
