#include "platform/app/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

// Builds made with a sanitizer switch (CMakeLists.txt) say so; an address or thread
// sanitizer turned on through the compiler's flags alone is recognised by its own macro
// (the undefined-behaviour checks alone need no frees).
#if defined(SUNNYSIDE_FREE_AT_EXIT) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SUNNYSIDE_FREES_EVERYTHING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SUNNYSIDE_FREES_EVERYTHING 1
#endif
#endif

namespace engine {

bool ProcessEnd::freesEverything() {
#ifdef SUNNYSIDE_FREES_EVERYTHING
    return true;
#else
    return false;
#endif
}

void ProcessEnd::now(int status) {
    // What the run printed is still in the streams' buffers (stdout to a pipe or file is
    // fully buffered); std::_Exit flushes nothing.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace engine
