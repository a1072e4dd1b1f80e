/*
 * Records each analytics call in the engine's trace, when there is an engine, and as one line of
 * JSON in a log file, when a path is given. The file is opened at the first write and kept open.
 * The first failure to open or write it ends file logging for good with a single warning, while
 * tracing goes on.
 */
#include "platform/sdk/AnalyticsLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/LocalClock.h"

namespace engine {

namespace {

// Opens the log for appending without ever waiting: a FIFO or device put in its place
// would block an ordinary open, so anything but a regular file is refused.
std::FILE* openForAppend(const std::filesystem::path& file, std::string& reason) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    // Checks the opened descriptor rather than the path, so the file tested is the one written to.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* out = ::fdopen(fd, "ab");
    if (!out) {
        // Read before close, which may change errno.
        reason = std::strerror(errno);
        ::close(fd);
    }
    return out;
}

} // namespace

AnalyticsLog::AnalyticsLog(Engine* engine, std::string service, std::filesystem::path file)
    : engine_(engine), service_(std::move(service)), file_(std::move(file)) {}

AnalyticsLog::~AnalyticsLog() {
    if (out_) std::fclose(out_);
}

void AnalyticsLog::write(std::string_view kind, std::string_view name, const nlohmann::json& parameters,
                         const nlohmann::json& extra) {
    // The standard fields are set after the extra ones and replace those of the same name.
    nlohmann::json fields = extra.is_object() ? extra : nlohmann::json::object();
    fields["service"] = service_;
    fields["kind"] = kind;
    fields["name"] = name;
    fields["parameters"] = parameters.is_null() ? nlohmann::json::object() : parameters;
    if (engine_) {
        // The trace line's own "kind" is "analytics"; the call's kind goes under "event".
        nlohmann::json traced = fields;
        traced.erase("kind");
        traced["event"] = kind;
        engine_->record("analytics", traced);
    }
    if (file_.empty()) return;

    fields["at"] = LocalClock::format(LocalClock::now());
    fields["t"] = engine_ ? engine_->publishedTime() : 0.0;
    fields["frame"] = engine_ ? engine_->publishedFrame() : 0;
    // Invalid UTF-8 is replaced, as dump would otherwise throw.
    const std::string line = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::string warning;
    {
        // Guards the file and failed_, so lines from several threads do not mix.
        std::lock_guard lock(mutex_);
        if (failed_) return;
        std::string reason;
        if (!out_) {
            std::error_code ec;
            // An error here is passed over, because the open that follows then fails and gives the
            // reason.
            std::filesystem::create_directories(file_.parent_path(), ec);
            out_ = openForAppend(file_, reason);
        }
        // Flushing each line hands it to the system at once and brings write errors to light here.
        if (out_ && (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0))
            reason = std::strerror(errno);
        if (!out_ || !reason.empty()) {
            failed_ = true;
            warning = "Analytics (" + service_ + "): cannot write " + file_.string() + " (" + reason +
                      "); calls go to the trace only";
        }
    }
    // Logged after the lock is released, so other writers do not wait for it.
    if (!warning.empty()) Log::warning(warning);
}

} // namespace engine
