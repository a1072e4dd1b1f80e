#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace engine {

// Runs one callback of the game (an update, an event handler, a tween's
// completion step). An exception it throws is logged as an error with its
// message and ends only that call; the frame goes on.
template <class F>
void runGuarded(std::string_view what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string(what) + " failed: " + e.what());
    } catch (...) {
        Log::error(std::string(what) + " failed: unknown error");
    }
}

} // namespace engine
