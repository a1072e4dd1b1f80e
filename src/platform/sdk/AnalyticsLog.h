#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;

// Where one analytics service's calls go: one JSON object a line appended to its
// own file, and an "analytics" trace event.
//
// File line: {"at": local date and time, "frame", "kind", "name", "parameters",
// "service", "t": unscaled seconds, plus any extra fields}. Trace event: service,
// kind, name, parameters and the same extra fields. Values are written exactly as
// given: an integer parameter stays an integer, a text stays a text.
//
// Safe to write from any thread. A file that cannot be opened or written is reported
// with one warning; the trace still gets every call.
class AnalyticsLog {
public:
    // An empty file keeps the calls in the trace only.
    AnalyticsLog(Engine* engine, std::string service, std::filesystem::path file);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    void write(std::string_view kind, std::string_view name,
               const nlohmann::json& parameters = nlohmann::json::object(),
               const nlohmann::json& extra = nlohmann::json::object());

    const std::string& service() const { return service_; }
    const std::filesystem::path& file() const { return file_; }

private:
    Engine* engine_;
    const std::string service_;
    const std::filesystem::path file_;
    std::mutex mutex_;
    std::FILE* out_ = nullptr;
    bool failed_ = false;
};

} // namespace engine
