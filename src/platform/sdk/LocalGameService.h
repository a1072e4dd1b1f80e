#pragma once

#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"
#include "platform/core/Time.h"
#include "platform/sdk/CallbackQueue.h"
#include "platform/sdk/GameService.h"

namespace engine {

class Engine;
class SettingsStore;

// The game service on the desktop. The local user signs in `signInDelay` after
// asking, unless the run is offline or the stored setting kSignInKey is 0. The
// achievements and their progress live in the settings store under kAchievementsKey,
// one JSON text: {"<id>": {"completed": bool, "percent": number}, ...}; progress only
// ever goes up, and 100 per cent or more completes an achievement. Loading gives the
// achievements the app declares (`declared`) and every one that has been reported,
// in id order. Loading or reporting while signed out fails.
//
// Answers run on the main thread at the start of a frame. Trace: kind
// "game_service" with "event" (sign_in with "ok", achievements with "count",
// report with "id", "percent" and "ok").
// Adds itself to the engine's systems and removes itself when it goes.
class LocalGameService : public GameService, public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::GameService;

    static constexpr const char* kSignInKey = "svc.game_service.sign_in";
    static constexpr const char* kAchievementsKey = "svc.game_service.achievements";
    static constexpr Ticks kDefaultSignInDelay = kTicksPerSecond / 2;

    LocalGameService(Engine& engine, SettingsStore& store, bool offline, std::vector<std::string> declared = {},
                     Ticks signInDelay = kDefaultSignInDelay);
    ~LocalGameService() override;

    bool localUserAuthenticated() const override { return authenticated_; }
    void authenticate(std::function<void(bool success)> done) override;
    void loadAchievements(std::function<void(const std::vector<Achievement>&)> done) override;
    void reportProgress(const std::string& achievementId, double percent,
                        std::function<void(bool success)> done) override;

    // What the settings store holds now.
    std::vector<Achievement> storedAchievements() const;

    void beginFrame() override;
    void stop() { queue_.stop(); }

private:
    Engine& engine_;
    SettingsStore& store_;
    const bool offline_;
    const std::vector<std::string> declared_;
    const Ticks signInDelay_;
    CallbackQueue queue_;
    bool authenticated_ = false;
};

} // namespace engine
