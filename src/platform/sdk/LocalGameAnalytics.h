#pragma once

#include <filesystem>

#include "platform/sdk/AnalyticsLog.h"
#include "platform/sdk/GameAnalytics.h"

namespace engine {

// Game analytics kept on the desktop: service "game_analytics", one line a call.
//   initialize()                kind "initialize", name ""
//   progressionEvent(s, level)  kind "progression", name = level, parameters {"status": "start"|"complete"|"fail"}
//   designEvent(name)           kind "design", name = name
// Call from the main thread.
class LocalGameAnalytics : public GameAnalytics {
public:
    LocalGameAnalytics(Engine* engine, const std::filesystem::path& file) : log_(engine, "game_analytics", file) {}

    void initialize() override;
    void progressionEvent(Progression status, const std::string& level) override;
    void designEvent(const std::string& name) override;

    bool initialized() const { return initialized_; }

private:
    AnalyticsLog log_;
    bool initialized_ = false;
};

} // namespace engine
