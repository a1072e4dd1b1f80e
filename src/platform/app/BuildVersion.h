#pragma once

#include <string>

namespace engine {

// What this build of the game is: the project version, and the git description
// of the checkout it was built from (empty when built from a source archive).
class BuildVersion {
public:
    static const char* version();
    static const char* gitDescription();

    // "sunnyside 1.0.0" plus " (git 1b3ffd9-dirty)" when there is a description.
    static std::string text();
};

} // namespace engine
