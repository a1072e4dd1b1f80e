#include "platform/core/Trace.h"

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace engine {

namespace {

// nlohmann writes numbers without the C locale and doubles in their shortest
// round-trip form, so equal values always give equal bytes. Objects keep their keys
// sorted. Bad UTF-8 is replaced instead of throwing.
std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool isReserved(const std::string& key) { return key == "t" || key == "frame" || key == "kind"; }

} // namespace

std::unique_ptr<Trace> Trace::open(const std::filesystem::path& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write trace file '" + path.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Trace>(new Trace(path, file));
}

Trace::Trace(std::filesystem::path path, std::FILE* file) : path_(std::move(path)), file_(file) {}

Trace::~Trace() {
    // Once removeSink returns no log line is being written to us: Log calls its sinks
    // under its own lock.
    close();
}

void Trace::close() {
    detachFromLog();
    std::lock_guard lock(mutex_);
    if (!file_) return;
    if (std::fclose(std::exchange(file_, nullptr)) != 0 && !failed_) {
        failed_ = true;
        error_ = "cannot write trace file '" + path_.string() + "': " + std::strerror(errno);
    }
}

void Trace::setClock(Clock now) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(now);
}

void Trace::write(std::string_view kind, nlohmann::json fields) {
    if (!fields.is_null() && !fields.is_object()) fields = nlohmann::json{{"value", std::move(fields)}};

    std::string kindText = dump(nlohmann::json(std::string(kind)));
    std::string rest;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (isReserved(it.key())) continue;
            rest += ',';
            rest += dump(nlohmann::json(it.key()));
            rest += ':';
            rest += dump(it.value());
        }
    }

    std::lock_guard lock(mutex_);
    // The clock is read under the lock so that lines appear in the order of their stamps.
    std::pair<double, std::uint64_t> stamp{0.0, 0};
    if (clock_) stamp = clock_();
    std::string line = "{\"t\":" + dump(nlohmann::json(stamp.first)) + ",\"frame\":" + std::to_string(stamp.second) +
                       ",\"kind\":" + kindText + rest + "}\n";
    if (!file_) return;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        if (!failed_) error_ = "cannot write trace file '" + path_.string() + "': " + std::strerror(errno);
        failed_ = true;
    }
}

// A log line takes Log's lock, then mutex_; attaching and detaching take sinkMutex_,
// then Log's lock. Neither path takes the other's mutex, so they cannot dead-lock.
void Trace::attachToLog() {
    std::lock_guard lock(sinkMutex_);
    if (logSink_ != 0) return;
    logSink_ = Log::addSink([this](Log::Level level, const std::string& text) {
        write("log", {{"level", Log::levelName(level)}, {"text", text}});
    });
}

void Trace::detachFromLog() {
    std::lock_guard lock(sinkMutex_);
    if (logSink_ != 0) Log::removeSink(std::exchange(logSink_, 0));
}

bool Trace::good() const {
    std::lock_guard lock(mutex_);
    return !failed_;
}

std::string Trace::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace engine
