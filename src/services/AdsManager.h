#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/Component.h"
#include "platform/services/Advert.h"

// Banner, paced interstitial and rewarded adverts.
//
// Only the rewarded advert is wired to the run's ad network so far: it is kept
// loaded, shown for the helps, and its close is turned into the help's action on
// the next frame. The network's handlers only set the atomic flags; the actions
// run in update(), on the main thread.
class AdsManager : public engine::Component {
public:
    using Action = std::function<void()>;

    std::atomic<std::shared_ptr<engine::Advert>> rewardedVideo;

    Action actionEarnReward;
    Action actionCancelReward;

    std::atomic<bool> claimRewarded{false};
    std::atomic<bool> closeRewarded{false};
    std::atomic<bool> adsClosed{false};

    // First frame: the first rewarded advert is requested.
    void start() override;
    // Every frame: the pending close of a rewarded advert.
    void update() override;
    void onDestroy() override;

    void ShowBanner();
    // `isWin`: counts a won-stage opportunity for the paced interstitial.
    void ShowInterstitial(bool isWin);

    void RequestRewardedVideo();
    // True when a rewarded advert is loaded; otherwise a new one is requested.
    bool IsRewardedVideoReady();
    // `earned` runs on the frame after the advert closes with its reward, `cancelled`
    // on the frame after it closes without; neither runs if no advert can be shown.
    void ShowRewardedVideo(Action earned, Action cancelled);
    void DisableSoundForAds(bool isDisable);

    void HandleUserEarnedReward();
    void HandleRewardedOnAdClosed();
    void HandleRewardedOnAdFailedToLoad();
    void HandleRewardedOnAdFailedToShow();

private:
    // What the network's handlers hold: this manager while it lives, then nothing.
    std::shared_ptr<std::atomic<AdsManager*>> self_ = std::make_shared<std::atomic<AdsManager*>>(this);
};
