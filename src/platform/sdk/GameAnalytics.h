#pragma once

#include <string>

namespace engine {

// The game analytics service: progression events (a level started, completed or
// failed) and design events (a named thing happened).
class GameAnalytics {
public:
    enum class Progression { Start, Complete, Fail };

    virtual ~GameAnalytics() = default;
    virtual void initialize() = 0;
    virtual void progressionEvent(Progression status, const std::string& level) = 0;
    virtual void designEvent(const std::string& name) = 0;

    // "start", "complete", "fail".
    static const char* progressionName(Progression status) {
        switch (status) {
            case Progression::Start: return "start";
            case Progression::Complete: return "complete";
            case Progression::Fail: return "fail";
        }
        return "start";
    }
};

} // namespace engine
