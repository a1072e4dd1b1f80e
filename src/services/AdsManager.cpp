#include "services/AdsManager.h"

#include "platform/AudioSystem.h"
#include "platform/ComponentRegistry.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/PlatformServices.h"

namespace {
const bool registered = engine::ComponentRegistry::define<AdsManager>("AdsManager");

engine::AdNetwork* network() { return engine::PlatformServices::current().ads; }
} // namespace

void AdsManager::start() { RequestRewardedVideo(); }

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

void AdsManager::onDestroy() {
    self_->store(nullptr);
    if (auto advert = rewardedVideo.exchange(nullptr)) advert->destroy();
}

// Banner and interstitial come with the full ads manager; until then none is shown.
void AdsManager::ShowBanner() {}

void AdsManager::ShowInterstitial(bool /*isWin*/) {}

void AdsManager::RequestRewardedVideo() {
    engine::AdNetwork* ads = network();
    if (!ads) return;
    const auto self = self_;
    auto on = [self](void (AdsManager::*handler)()) {
        return [self, handler] {
            if (AdsManager* m = self->load()) (m->*handler)();
        };
    };
    engine::Advert::Callbacks c;
    c.onEarnedReward = on(&AdsManager::HandleUserEarnedReward);
    c.onClosed = on(&AdsManager::HandleRewardedOnAdClosed);
    c.onFailedToLoad = [handler = on(&AdsManager::HandleRewardedOnAdFailedToLoad)](const std::string&) { handler(); };
    c.onFailedToShow = [handler = on(&AdsManager::HandleRewardedOnAdFailedToShow)](const std::string&) { handler(); };
    auto advert = ads->createAdvert(engine::Advert::Kind::Rewarded, "rewarded", std::move(c));
    rewardedVideo.store(advert);
    advert->load();
}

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
    auto advert = rewardedVideo.load();
    if (!advert) return;
    actionEarnReward = std::move(earned);
    actionCancelReward = std::move(cancelled);
    advert->show();
    DisableSoundForAds(true);
}

void AdsManager::DisableSoundForAds(bool isDisable) { engine::AudioSystem::setPaused(isDisable); }

void AdsManager::HandleUserEarnedReward() { claimRewarded.store(true); }

void AdsManager::HandleRewardedOnAdClosed() {
    closeRewarded.store(true);
    RequestRewardedVideo();
    adsClosed.store(true);
}

void AdsManager::HandleRewardedOnAdFailedToLoad() { rewardedVideo.store(nullptr); }

void AdsManager::HandleRewardedOnAdFailedToShow() { RequestRewardedVideo(); }
