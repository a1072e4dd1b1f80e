/*
 * Runs other programs as child processes. Both ways of starting go through spawn, which turns a
 * failure into text; run then blocks in waitFor for the exit code, while start leaves that wait to
 * a detached thread. The check for a program walks PATH itself and starts nothing.
 */
#include "platform/sdk/ProcessLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace engine {

namespace {

bool spawn(const std::vector<std::string>& args, pid_t& pid, std::string& error) {
    if (args.empty() || args.front().empty()) {
        error = "no program given";
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawnp returns the error number instead of setting errno, so rc is what strerror gets.
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = args.front() + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait; trying again keeps the child from being left uncollected.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal has no exit code and gives -1, as a failed wait does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProcessLauncher::Result ProcessLauncher::run(const std::vector<std::string>& args) {
    Result r;
    pid_t pid = 0;
    r.started = spawn(args, pid, r.error);
    if (r.started) r.exitCode = waitFor(pid);
    return r;
}

ProcessLauncher::Result ProcessLauncher::start(const std::vector<std::string>& args) {
    Result r;
    pid_t pid = 0;
    r.started = spawn(args, pid, r.error);
    // Without this wait the ended child would stay a zombie. The pid is copied because this call
    // returns before the thread is done.
    if (r.started) std::thread([pid] { waitFor(pid); }).detach();
    return r;
}

bool ProcessLauncher::available(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry means the current directory: "/bin::/usr/bin" tries "./program"
        // second.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

} // namespace engine
