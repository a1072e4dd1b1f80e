#pragma once

#include <filesystem>
#include <string>

#include "platform/sdk/AnalyticsLog.h"
#include "platform/sdk/Attribution.h"

namespace engine {

// Attribution kept on the desktop: service "attribution", name "" on every line.
//   setDeveloperKey(k)   kind "set_developer_key", parameters {"key": k}
//   setDebug(b)          kind "set_debug", parameters {"debug": b}
//   setAppId(id)         kind "set_app_id", parameters {"app_id": id}
//   initialize(k, obj)   kind "initialize", parameters {"callback_object": obj, "key": k}
// Initialising without a developer key or an app id logs one warning.
// Call from the main thread.
class LocalAttribution : public Attribution {
public:
    LocalAttribution(Engine* engine, const std::filesystem::path& file) : log_(engine, "attribution", file) {}

    void setDeveloperKey(const std::string& key) override;
    void setDebug(bool debug) override;
    void setAppId(const std::string& appId) override;
    void initialize(const std::string& developerKey, const std::string& callbackObject) override;

    bool initialized() const { return initialized_; }

private:
    AnalyticsLog log_;
    std::string key_;
    std::string appId_;
    bool initialized_ = false;
};

} // namespace engine
