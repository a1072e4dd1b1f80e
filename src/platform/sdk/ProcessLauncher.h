#pragma once

#include <string>
#include <vector>

namespace engine {

// Starts another program directly, never through a shell: the first argument is the
// program (looked up on PATH when it has no slash), the others reach it exactly as
// given, so an address or a message text can never be read as a command.
class ProcessLauncher {
public:
    struct Result {
        bool started = false;
        int exitCode = -1; // when waited for and it exited normally
        std::string error; // why it did not start
    };

    // Starts the program and waits for it to end. Its output goes to this process's.
    static Result run(const std::vector<std::string>& args);
    // Starts the program and returns at once; a helper thread collects it when it ends.
    static Result start(const std::vector<std::string>& args);

    // Whether `program` can be started: a path to an executable file, or a name found
    // on PATH.
    static bool available(const std::string& program);
};

} // namespace engine
