#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/sdk/GameAnalytics.h"
#include "platform/sdk/GameService.h"
#include "services/B_App.h"
#include "services/B_Apps.h"

class AdsManager;
class CPVideo;

// The game's door to its outside services: it starts them (social app events, the
// app-services analytics after their dependency check, game analytics, attribution),
// sends every analytics event, signs the player in and reports the one achievement,
// holds the ads manager and runs the menu's cross-promotion video.
//
// The dependency check answers on a worker thread; it only writes IsFirebaseReady
// (an atomic) and logs. Everything else runs on the main thread.
class SDKController : public engine::Component {
public:
    // The stored-settings key of the cached cross-promotion list.
    static constexpr const char* kCacheKey = "cpvideo";
    static constexpr const char* kAchievementId = "Achievement01";

    // The controller of the scene, made on an object "SDKController" when there is none.
    static SDKController* Instance();

    // Scene settings.
    engine::Ref<AdsManager> adsManager;
    std::string APPSFLYER_SDK_KEY;
    std::string APPSFLYER_PACKAGE_ANDROID;

    std::atomic<bool> IsFirebaseReady{false};

    // Cross-promotion. `urlAds` is a scene setting (empty: no server, so every
    // download fails quietly); a run's --cp-url replaces it.
    engine::Ref<CPVideo> cpVideo;
    std::string urlAds;
    std::string packageApp;
    int platform = 1;
    std::optional<B_Apps> cpApps;
    std::optional<B_App> currentCpApp;
    bool isLoaded = false;
    int roll = 0;

    SDKController() = default;

    // At creation: cross-promotion, frame rate, social platform, dependency check.
    void awake() override;
    // First frame: game analytics and attribution.
    void start() override;

    void InitCallback();
    // The social platform's own interface covered (false) or uncovered (true) the game.
    void OnGameVisibility(bool isGameShown);

    void SendFacebookAnalytic(const std::string& eventName, const std::string& parameterName, int parameterValue);
    void SendFirebaseAnalytics(const std::string& eventName, const std::string& parameterName,
                               const std::string& parameterValue);
    // Progression and design events of the game analytics service.
    void SendProgression(engine::GameAnalytics::Progression status, const std::string& level);
    void SendDesignEvent(const std::string& name);

    void LoginSocial();
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<engine::GameService::Achievement>& achievements);

    void Init();
    void LoadCPVideo();
    engine::Routine _Load();
    void ShowCPVideo();
    void HideCPVideo();

private:
    // The stored list, read once at creation; a damaged one is set aside with a warning.
    void restoreCachedList();

    static inline engine::Ref<SDKController> instance;
};
