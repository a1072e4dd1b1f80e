#pragma once

#include "platform/libraries/SharedLibrary.h"

namespace engine {

// The libraries the engine opens on first use. Their functions are defined in
// SdlLibrary.cpp, TtfLibrary.cpp, ImageLibrary.cpp, MixerLibrary.cpp and
// CurlLibrary.cpp with the libraries' own declarations, so the code calling them is
// written as if they were linked.
SharedLibrary& sdlLibrary();
SharedLibrary& ttfLibrary();
SharedLibrary& imageLibrary();
SharedLibrary& mixerLibrary();
SharedLibrary& curlLibrary();

} // namespace engine
