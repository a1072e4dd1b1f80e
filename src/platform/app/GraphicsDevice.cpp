/*
 * Decides whether a window can draw with hardware by asking the environment first and then probing
 * device nodes, without opening any of them.
 */
#include "platform/app/GraphicsDevice.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

namespace {

bool usable(const std::filesystem::path& node) { return ::access(node.c_str(), R_OK | W_OK) == 0; }

} // namespace

bool GraphicsDevice::present(const std::filesystem::path& dev) {
    if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        software && *software && std::strcmp(software, "0") != 0)
        return false;
    std::error_code ec;
    // A missing dri folder sets ec and leaves the iterator at its end, so the loop is skipped and
    // nvidia0 still gets its turn.
    for (std::filesystem::directory_iterator it(dev / "dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("renderD") && usable(it->path())) return true;
    }
    return usable(dev / "nvidia0");
}

} // namespace engine
