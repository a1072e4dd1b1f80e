/*
 * Loads a library on the first lookup and resolves functions by name, with one mutex guarding the
 * handle, the flag and the error text.
 */
#include "platform/libraries/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

void* SharedLibrary::function(const char* name) {
    std::lock_guard lock(mutex_);
    if (!tried_) {
        // Set before the attempt, so a library that failed to load is not tried again.
        tried_ = true;
        // Bound at once, as the game itself is.
        handle_ = dlopen(fileName_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = std::string(fileName_) + " cannot be loaded: " + (why ? why : "unknown reason");
        }
    }
    if (!handle_) return nullptr;
    void* address = dlsym(handle_, name);
    // Keeps the first failure: a later missing name does not replace it.
    if (!address && error_.empty()) error_ = std::string(fileName_) + " has no function " + name;
    return address;
}

std::string SharedLibrary::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool SharedLibrary::opened() const {
    std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

} // namespace engine
