#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

// Keeps the platform log of one run in a file: every line, with the wall-clock
// time and its level, written through as it comes so a crash loses nothing.
// The previous run's log is kept beside it as "<name>.1".
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False with a reason when the file cannot be opened; the log then stays as it was.
    bool open(const std::filesystem::path& file, std::string& error);
    void close();
    const std::filesystem::path& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    int sink_ = 0;
    std::filesystem::path path_;
};

} // namespace engine
