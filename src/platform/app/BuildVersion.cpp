/*
 * Builds the version line, adding the bracketed git part only when gitDescription is non-empty.
 */
#include "platform/app/BuildVersion.h"

namespace engine {

std::string BuildVersion::text() {
    std::string line = std::string("sunnyside ") + version();
    const std::string git = gitDescription();
    if (!git.empty()) line += " (git " + git + ")";
    return line;
}

} // namespace engine
