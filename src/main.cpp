#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "launcher/GameLibrary.h"
#include "platform/app/BuildVersion.h"
#include "platform/app/LaunchOptions.h"

// The program players and tools start. It answers --help and --version and refuses a
// bad flag by itself, as the game would; every run of the game loads the game library
// (with SDL, Box2D and the rest) and enters it with the same arguments.
int main(int argc, char** argv) {
    const auto parsed = engine::LaunchOptions::parse(argc, argv);
    if (parsed.helpRequested()) {
        std::cout << engine::LaunchOptions::helpText();
        return 0;
    }
    if (parsed.versionRequested()) {
        std::cout << engine::BuildVersion::text() << "\n";
        return 0;
    }
    if (!parsed.ok()) {
        std::cerr << "sunnyside: " << parsed.error << "\n";
        return 2;
    }
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) program = argc > 0 && argv[0] && *argv[0] ? argv[0] : "sunnyside";
    std::string error;
    const launcher::GameEntry enter = launcher::GameLibrary::open(launcher::GameLibrary::places(program), error);
    if (!enter) {
        std::cerr << "sunnyside: " << error << "\n";
        return 1;
    }
    return enter(argc, argv);
}
