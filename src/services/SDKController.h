#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/services/GameAnalytics.h"

class AdsManager;

// The game's door to its outside services: analytics, sign-in, adverts, cross-promotion.
class SDKController : public engine::Component {
public:
    static SDKController* Instance();

    engine::Ref<AdsManager> adsManager;

    void SendFacebookAnalytic(const std::string& eventName, const std::string& parameterName, int parameterValue);
    // A progression event to the game analytics service, with the level as text.
    void SendProgression(engine::GameAnalytics::Progression status, const std::string& level);
    // A design event to the game analytics service.
    void SendDesignEvent(const std::string& name);
    void LoginSocial();
    void ShowCPVideo();
    void HideCPVideo();

private:
    static inline engine::Ref<SDKController> instance;
};
