#pragma once

#include <mutex>
#include <string>

namespace engine {

// A system library opened the first time one of its functions is asked for and
// kept for the life of the process. The game is not linked with the libraries
// that only some runs use (pictures, sound, the network): each one and the many
// libraries it brings would otherwise be loaded and bound at every start,
// `--help` and headless runs included. Safe to call from any thread.
class SharedLibrary {
public:
    // `fileName` is the library's run-time name ("libcurl.so.4").
    explicit SharedLibrary(const char* fileName) : fileName_(fileName) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of `name`, opening the library on the first call; null when the
    // library cannot be opened or lacks the function (the reason is in error()).
    void* function(const char* name);

    // The function `name` with the type of its declaration `F`, as function() does.
    template <class F>
    F* function(const char* name) {
        return reinterpret_cast<F*>(function(name));
    }

    // Why the library or a function of it could not be found ("" when nothing failed).
    std::string error() const;
    // Whether the library has been opened in this process.
    bool opened() const;
    const char* fileName() const { return fileName_; }

private:
    const char* fileName_;
    mutable std::mutex mutex_;
    bool tried_ = false;
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace engine
