/*
 * Writes the lines of the platform log to a file through a sink registered with Log. open() first
 * ends any earlier log, moves the existing file aside, creates a new one and only then registers
 * the sink; close() undoes this in reverse. The stream and the sink number belong together, and
 * the destructor releases both.
 */
#include "platform/app/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/core/Log.h"

namespace engine {

LogFile::~LogFile() { close(); }

bool LogFile::open(const std::filesystem::path& file, std::string& error) {
    close();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, file.string() + ".1", ec);
    // Readable by the user alone, like the folder it is in.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = file.string() + ": cannot write the log: " + std::strerror(errno);
        return false;
    }
    // From here the stream owns the descriptor, and fclose closes both; only when fdopen fails
    // must the descriptor be closed by hand.
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        error = file.string() + ": cannot write the log: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    path_ = file;
    std::FILE* out = file_;
    sink_ = Log::addSink([out](Log::Level level, const std::string& text) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm local{};
        localtime_r(&seconds, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::fprintf(out, "%s.%03d [%s] %s\n", stamp, static_cast<int>(ms), Log::levelName(level), text.c_str());
        std::fflush(out);
    });
    return true;
}

void LogFile::close() {
    // The sink holds the bare stream pointer, so it has to go before the stream is closed. Zeroing
    // both members makes a second close() harmless.
    if (sink_) Log::removeSink(sink_);
    sink_ = 0;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

} // namespace engine
