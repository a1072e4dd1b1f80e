#pragma once

#include "platform/Component.h"

// Banner, paced interstitial and rewarded adverts.
class AdsManager : public engine::Component {
public:
    void ShowBanner();
    // `isWin`: counts a won-stage opportunity for the paced interstitial.
    void ShowInterstitial(bool isWin);
    bool IsRewardedVideoReady();
};
