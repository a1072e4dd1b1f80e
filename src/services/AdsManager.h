#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/sdk/Advert.h"

namespace engine {
class AdNetwork;
}

// The game's only door to the ad network: one banner, one interstitial and one
// rewarded advert, each kept loaded; the interstitials are paced, the game's sound
// holds while an advert is up, and the network's handlers (which arrive on its
// callback thread) are turned into actions run inside the frame.
//
// Threads: the handlers only log, set the three flags, drop the rewarded advert or
// request a new advert. The flags are atomics; the advert handles are atomic shared
// handles, so a handler replacing one never races the game reading it. The help
// actions and the return of the sound run in update(), on the main thread.
class AdsManager : public engine::Component {
public:
    using Action = std::function<void()>;

    std::atomic<std::shared_ptr<engine::Advert>> bannerView;
    std::atomic<std::shared_ptr<engine::Advert>> interstitial;
    std::atomic<std::shared_ptr<engine::Advert>> rewardedVideo;

    // Scene settings: the app's id at the ad network and the three ad units.
    std::string APP_ID_ANDROID;
    std::string BANNER_ANDROID;
    std::string INTERSTITIAL_ANDROID;
    std::string REWARDED_VIDEO_ANDROID;

    Action actionEarnReward;
    Action actionCancelReward;

    // Interstitial opportunities counted since launch.
    int intCount = 0;
    std::atomic<bool> claimRewarded{false};
    std::atomic<bool> closeRewarded{false};
    std::atomic<bool> adsClosed{false};

    // First frame: set up the network and request one advert of each kind.
    void start() override;
    // Every frame: the pending closes.
    void update() override;
    // The adverts stop, so no handler of theirs comes after the manager has gone.
    void onDestroy() override;

    void RequestBanner();
    void ShowBanner();
    void HideBanner();

    void RequestInterstitial();
    // A paced show: on a win every third opportunity, on a loss every sixth.
    void ShowInterstitial(bool isWin);
    bool IsLoadedInterstitial();

    void RequestRewardedVideo();
    bool IsRewardedVideoReady();
    // `earned` runs on the frame after the advert closes with its reward, `cancelled`
    // on the frame after it closes without or fails to show; neither runs if there
    // is no loaded advert to show.
    void ShowRewardedVideo(Action earned, Action cancelled);

    // Holds the game's sound, or lets it go; it stays held while a full-screen
    // advert is still on screen.
    void DisableSoundForAds(bool isDisable);

    // The network's handlers (called on its callback thread).
    void HandleOnBannerAdLoaded();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnInterstitialAdClosed();
    void HandleOnAdLeavingApplication();
    // Interstitial failed to show: the sound held for it returns.
    void HandleOnAdFailedToShow(const std::string& message);
    // A rewarded advert that fails to show ends like one closed without the reward.
    void HandleUserEarnedReward();
    void HandleRewardedOnAdClosed();
    void HandleRewardedOnAdFailedToLoad(const std::string& message);
    void HandleRewardedOnAdFailedToShow(const std::string& message);

private:
    // The run's ad network, or null when it has none (no advert is ever shown then).
    static engine::AdNetwork* network();
    // Handlers that reach this manager only while it exists, and only while the
    // advert they were made for (request number `request` of its kind) is the
    // current one: a replaced advert's late answers are ignored.
    engine::Advert::Callbacks callbacks(engine::Advert::Kind kind, unsigned request);
    // Starts the next request of a kind; its number.
    unsigned nextRequest(engine::Advert::Kind kind);
    bool isCurrent(engine::Advert::Kind kind, unsigned request) const;
    // True from a full-screen advert's show until its close or failed show.
    bool advertOnScreen() const { return interstitialUp_.load() || rewardedUp_.load(); }

    std::atomic<unsigned> requests_[3] = {0, 0, 0};
    std::atomic<bool> interstitialUp_{false};
    std::atomic<bool> rewardedUp_{false};

    // What the handlers hold: this manager while it lives, then nothing. A handler
    // running on the callback thread keeps it alive until it returns.
    std::weak_ptr<AdsManager> self();
};
