#pragma once

#include <filesystem>

namespace engine {

// Whether this machine has a graphics device that can speed up drawing in a
// window. Without one, OpenGL is drawn on the processor by the GL driver itself,
// which first loads the driver and a compiler and starts a pool of threads (about
// 90 ms at start-up); the game's own software drawing is faster than that and
// makes the very pictures the headless screenshots do.
//
// Looked at cheaply, before any GL library is loaded: a device is a render node
// (`dri/renderD*`) or NVIDIA's own device (`nvidia0`) under `dev` that this user
// may open for reading and writing. Mesa's switch LIBGL_ALWAYS_SOFTWARE (set, and
// neither empty nor "0") means GL is drawn in software whatever devices there are.
class GraphicsDevice {
public:
    static bool present(const std::filesystem::path& dev = "/dev");
};

} // namespace engine
