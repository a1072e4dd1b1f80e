#include "services/AdsManager.h"

#include "flow/StageManager.h"
#include "foundation/QAV.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/PlatformServices.h"
#include "services/SDKController.h"

using engine::Advert;

namespace {
const bool registered = engine::ComponentRegistry::define<AdsManager>("AdsManager")
                            .field("APP_ID_ANDROID", &AdsManager::APP_ID_ANDROID)
                            .field("BANNER_ANDROID", &AdsManager::BANNER_ANDROID)
                            .field("INTERSTITIAL_ANDROID", &AdsManager::INTERSTITIAL_ANDROID)
                            .field("REWARDED_VIDEO_ANDROID", &AdsManager::REWARDED_VIDEO_ANDROID);

// Runs `handler` on the manager when it still exists; the lock keeps it alive meanwhile.
template <class F>
auto on(std::weak_ptr<AdsManager> weak, F handler) {
    return [weak = std::move(weak), handler](auto&&... args) {
        if (auto self = weak.lock(); self && !self->isDestroyed()) handler(*self, args...);
    };
}
} // namespace

engine::AdNetwork* AdsManager::network() { return engine::PlatformServices::current().ads; }

std::weak_ptr<AdsManager> AdsManager::self() { return std::static_pointer_cast<AdsManager>(shared_from_this()); }

Advert::Callbacks AdsManager::callbacks(Advert::Kind kind) {
    const auto weak = self();
    Advert::Callbacks c;
    switch (kind) {
        case Advert::Kind::Banner:
            c.onLoaded = on(weak, [](AdsManager& m) { m.HandleOnBannerAdLoaded(); });
            c.onFailedToLoad = on(weak, [](AdsManager& m, const std::string& e) { m.HandleOnAdFailedToLoad(e); });
            c.onOpening = on(weak, [](AdsManager& m) { m.HandleOnAdOpened(); });
            c.onClosed = on(weak, [](AdsManager& m) { m.HandleOnAdClosed(); });
            c.onLeavingApplication = on(weak, [](AdsManager& m) { m.HandleOnAdLeavingApplication(); });
            break;
        case Advert::Kind::Interstitial:
            c.onLoaded = on(weak, [](AdsManager& m) { m.HandleOnAdLoaded(); });
            c.onFailedToLoad = on(weak, [](AdsManager& m, const std::string& e) { m.HandleOnAdFailedToLoad(e); });
            c.onOpening = on(weak, [](AdsManager& m) { m.HandleOnAdOpened(); });
            c.onClosed = on(weak, [](AdsManager& m) { m.HandleOnInterstitialAdClosed(); });
            c.onLeavingApplication = on(weak, [](AdsManager& m) { m.HandleOnAdLeavingApplication(); });
            c.onFailedToShow = on(weak, [](AdsManager& m, const std::string& e) { m.HandleOnAdFailedToShow(e); });
            break;
        case Advert::Kind::Rewarded:
            c.onLoaded = on(weak, [](AdsManager& m) { m.HandleOnAdLoaded(); });
            c.onFailedToLoad =
                on(weak, [](AdsManager& m, const std::string& e) { m.HandleRewardedOnAdFailedToLoad(e); });
            c.onOpening = on(weak, [](AdsManager& m) { m.HandleOnAdOpened(); });
            c.onClosed = on(weak, [](AdsManager& m) { m.HandleRewardedOnAdClosed(); });
            c.onEarnedReward = on(weak, [](AdsManager& m) { m.HandleUserEarnedReward(); });
            c.onFailedToShow =
                on(weak, [](AdsManager& m, const std::string& e) { m.HandleRewardedOnAdFailedToShow(e); });
            break;
    }
    return c;
}

void AdsManager::start() {
    engine::AdNetwork* ads = network();
    if (ads) {
        ads->initialize(APP_ID_ANDROID);
        ads->setAppMuted(true);
    }
    RequestBanner();
    RequestInterstitial();
    RequestRewardedVideo();
}

void AdsManager::onDestroy() {
    // No handler reaches a manager that has gone.
    for (auto* slot : {&bannerView, &interstitial, &rewardedVideo})
        if (auto advert = slot->exchange(nullptr)) advert->destroy();
}

void AdsManager::update() {
    if (closeRewarded.exchange(false)) {
        if (claimRewarded.exchange(false)) {
            if (actionEarnReward) actionEarnReward();
        } else if (actionCancelReward) {
            actionCancelReward();
        }
    }
    if (adsClosed.exchange(false)) DisableSoundForAds(false);
}

// Requests ---------------------------------------------------------------------

void AdsManager::RequestBanner() {
    engine::AdNetwork* ads = network();
    if (!ads) return;
    auto banner = ads->createAdvert(Advert::Kind::Banner, BANNER_ANDROID, callbacks(Advert::Kind::Banner));
    banner->setPosition(Advert::Position::Bottom);
    bannerView.store(banner);
    banner->load();
    banner->hide();
    banner->setPosition(Advert::Position::Bottom);
}

void AdsManager::RequestInterstitial() {
    engine::AdNetwork* ads = network();
    if (!ads) return;
    auto advert =
        ads->createAdvert(Advert::Kind::Interstitial, INTERSTITIAL_ANDROID, callbacks(Advert::Kind::Interstitial));
    interstitial.store(advert);
    advert->load();
}

void AdsManager::RequestRewardedVideo() {
    engine::AdNetwork* ads = network();
    if (!ads) return;
    auto advert = ads->createAdvert(Advert::Kind::Rewarded, REWARDED_VIDEO_ANDROID, callbacks(Advert::Kind::Rewarded));
    rewardedVideo.store(advert);
    advert->load();
}

// Banner -----------------------------------------------------------------------

void AdsManager::ShowBanner() {
    if (auto banner = bannerView.load()) {
        banner->show();
        banner->setPosition(Advert::Position::Bottom);
    }
}

void AdsManager::HideBanner() {
    if (auto banner = bannerView.load()) banner->hide();
}

// Interstitial -----------------------------------------------------------------

bool AdsManager::IsLoadedInterstitial() {
    auto advert = interstitial.load();
    if (!advert) {
        RequestInterstitial();
        return false;
    }
    return advert->isLoaded();
}

void AdsManager::ShowInterstitial(bool isWin) {
    auto advert = interstitial.load();
    if (!advert) return;
    if (!advert->isLoaded()) {
        RequestInterstitial();
        DisableSoundForAds(false);
        return;
    }
    intCount += 1;
    const int divisor = isWin ? 3 : 6;
    if (intCount % divisor != 0) return;

    advert->show();
    DisableSoundForAds(true);
    const int currentStage = StageManager::Instance()->currentStage;
    SDKController* sdk = SDKController::Instance();
    sdk->SendDesignEvent("ShowInterstitial");
    sdk->SendFacebookAnalytic("ShowInterstitial", "stage", currentStage);
    QAV::LogWarning("ShowInter");
}

// Rewarded ---------------------------------------------------------------------

bool AdsManager::IsRewardedVideoReady() {
    if (auto advert = rewardedVideo.load(); advert && advert->isLoaded()) return true;
    RequestRewardedVideo();
    return false;
}

void AdsManager::ShowRewardedVideo(Action earned, Action cancelled) {
    if (!rewardedVideo.load()) {
        RequestRewardedVideo();
        DisableSoundForAds(false);
        return;
    }
    if (!IsRewardedVideoReady()) return;
    // Ready a moment ago; a failed load since then leaves nothing to show.
    auto advert = rewardedVideo.load();
    if (!advert) return;
    actionEarnReward = std::move(earned);
    actionCancelReward = std::move(cancelled);
    advert->show();
    DisableSoundForAds(true);
}

void AdsManager::DisableSoundForAds(bool isDisable) { engine::AudioSystem::setPaused(isDisable); }

// Handlers ---------------------------------------------------------------------

void AdsManager::HandleOnBannerAdLoaded() {}

void AdsManager::HandleOnAdLoaded() { QAV::Log("HandleAdLoaded event received"); }

void AdsManager::HandleOnAdFailedToLoad(const std::string& message) {
    QAV::Log("HandleFailedToReceiveAd event received with message: " + message);
}

void AdsManager::HandleOnAdOpened() { QAV::Log("HandleAdOpened event received"); }

void AdsManager::HandleOnAdClosed() { QAV::Log("HandleAdClosed event received"); }

void AdsManager::HandleOnInterstitialAdClosed() {
    QAV::Log("HandleAdClosed event received");
    RequestInterstitial();
    adsClosed.store(true);
}

void AdsManager::HandleOnAdLeavingApplication() { QAV::Log("HandleAdLeavingApplication event received"); }

void AdsManager::HandleUserEarnedReward() { claimRewarded.store(true); }

void AdsManager::HandleRewardedOnAdClosed() {
    closeRewarded.store(true);
    RequestRewardedVideo();
    adsClosed.store(true);
}

void AdsManager::HandleRewardedOnAdFailedToLoad(const std::string& /*message*/) { rewardedVideo.store(nullptr); }

// A show that fails held the sound like any other; it comes back on the next frame.
void AdsManager::HandleOnAdFailedToShow(const std::string& /*message*/) { adsClosed.store(true); }

void AdsManager::HandleRewardedOnAdFailedToShow(const std::string& /*message*/) {
    RequestRewardedVideo();
    adsClosed.store(true);
}
