/*
 * Loads and shows a banner, an interstitial and a rewarded advert, and holds the game's sound
 * while a full-screen one is up. Each request gets a number per kind, which lets callbacks() drop
 * load and show answers from an advert already replaced. Handlers for closes, rewards and failed
 * shows set atomic flags, some also requesting a replacement; update() picks the flags up on a
 * later frame, runs the reward or cancel action and releases the sound. The show methods mark the
 * advert as up before showing it, and its close or failure clears that mark.
 */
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

int slot(Advert::Kind kind) { return static_cast<int>(kind); }
} // namespace

engine::AdNetwork* AdsManager::network() { return engine::PlatformServices::current().ads; }

// Weak, so a callback held by an advert does not keep the manager alive.
std::weak_ptr<AdsManager> AdsManager::self() { return std::static_pointer_cast<AdsManager>(shared_from_this()); }

// Drawing a number makes the earlier one of that kind stale at once: after request 5, an answer to
// request 4 fails isCurrent().
unsigned AdsManager::nextRequest(Advert::Kind kind) { return ++requests_[slot(kind)]; }

bool AdsManager::isCurrent(Advert::Kind kind, unsigned request) const { return requests_[slot(kind)] == request; }

Advert::Callbacks AdsManager::callbacks(Advert::Kind kind, unsigned request) {
    // Runs `handler` on the manager when it still exists (the lock keeps it alive
    // meanwhile). Load and show answers count only while the advert is still the
    // current one of its kind; the opening, reward and close of a shown advert
    // count even once its close has requested the next one.
    auto on = [weak = self(), kind, request](auto handler, bool currentOnly = false) {
        return [weak, kind, request, currentOnly, handler](auto&&... args) {
            auto m = weak.lock();
            // Both checks are needed: a manager still referenced somewhere can be locked after it
            // has been destroyed as a component.
            if (!m || m->isDestroyed()) return;
            if (currentOnly && !m->isCurrent(kind, request)) return;
            handler(*m, args...);
        };
    };
    constexpr bool kCurrentOnly = true;
    Advert::Callbacks c;
    switch (kind) {
        case Advert::Kind::Banner:
            c.onLoaded = on([](AdsManager& m) { m.HandleOnBannerAdLoaded(); }, kCurrentOnly);
            c.onFailedToLoad =
                on([](AdsManager& m, const std::string& e) { m.HandleOnAdFailedToLoad(e); }, kCurrentOnly);
            c.onOpening = on([](AdsManager& m) { m.HandleOnAdOpened(); });
            c.onClosed = on([](AdsManager& m) { m.HandleOnAdClosed(); });
            c.onLeavingApplication = on([](AdsManager& m) { m.HandleOnAdLeavingApplication(); });
            break;
        case Advert::Kind::Interstitial:
            c.onLoaded = on([](AdsManager& m) { m.HandleOnAdLoaded(); }, kCurrentOnly);
            c.onFailedToLoad =
                on([](AdsManager& m, const std::string& e) { m.HandleOnAdFailedToLoad(e); }, kCurrentOnly);
            c.onOpening = on([](AdsManager& m) { m.HandleOnAdOpened(); });
            c.onClosed = on([](AdsManager& m) { m.HandleOnInterstitialAdClosed(); });
            c.onLeavingApplication = on([](AdsManager& m) { m.HandleOnAdLeavingApplication(); });
            c.onFailedToShow =
                on([](AdsManager& m, const std::string& e) { m.HandleOnAdFailedToShow(e); }, kCurrentOnly);
            break;
        case Advert::Kind::Rewarded:
            c.onLoaded = on([](AdsManager& m) { m.HandleOnAdLoaded(); }, kCurrentOnly);
            c.onFailedToLoad =
                on([](AdsManager& m, const std::string& e) { m.HandleRewardedOnAdFailedToLoad(e); }, kCurrentOnly);
            c.onOpening = on([](AdsManager& m) { m.HandleOnAdOpened(); });
            c.onClosed = on([](AdsManager& m) { m.HandleRewardedOnAdClosed(); });
            c.onEarnedReward = on([](AdsManager& m) { m.HandleUserEarnedReward(); });
            c.onFailedToShow =
                on([](AdsManager& m, const std::string& e) { m.HandleRewardedOnAdFailedToShow(e); }, kCurrentOnly);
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

// Each advert is taken out of its field before it is destroyed, so a later load() of the field
// finds null.
void AdsManager::onDestroy() {
    // No handler reaches a manager that has gone.
    for (auto* slot : {&bannerView, &interstitial, &rewardedVideo})
        if (auto advert = slot->exchange(nullptr)) advert->destroy();
}

void AdsManager::update() {
    // Each exchange reads and clears its flag in one step, so a close is handled once. The outcome
    // is settled only at the close: reward then close runs the earned action, a close alone the
    // cancel action. A reward with no earned action set runs neither.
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
    const unsigned request = nextRequest(Advert::Kind::Banner);
    auto banner = ads->createAdvert(Advert::Kind::Banner, BANNER_ANDROID, callbacks(Advert::Kind::Banner, request));
    banner->setPosition(Advert::Position::Bottom);
    bannerView.store(banner);
    banner->load();
    // Loaded but hidden; ShowBanner() decides when it appears.
    banner->hide();
    banner->setPosition(Advert::Position::Bottom);
}

void AdsManager::RequestInterstitial() {
    engine::AdNetwork* ads = network();
    if (!ads) return;
    const unsigned request = nextRequest(Advert::Kind::Interstitial);
    auto advert = ads->createAdvert(Advert::Kind::Interstitial, INTERSTITIAL_ANDROID,
                                    callbacks(Advert::Kind::Interstitial, request));
    interstitial.store(advert);
    advert->load();
}

void AdsManager::RequestRewardedVideo() {
    engine::AdNetwork* ads = network();
    if (!ads) return;
    const unsigned request = nextRequest(Advert::Kind::Rewarded);
    auto advert =
        ads->createAdvert(Advert::Kind::Rewarded, REWARDED_VIDEO_ANDROID, callbacks(Advert::Kind::Rewarded, request));
    // Stored before load(): a failure reported from inside load() clears the field, and storing
    // afterwards would put the failed advert back.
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
        // Only a missing advert is requested here; one that is still loading just gives false.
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
    // Another advert on screen would refuse the show: the opportunity is not
    // counted, so the turn is not used up by a show that never happens.
    if (advertOnScreen()) return;
    // One count serves both cases, with wins showing at multiples of 3 and other calls at
    // multiples of 6: at 3 only a win shows, at 6 either does. Calls that returned above do not
    // count.
    intCount += 1;
    const int divisor = isWin ? 3 : 6;
    if (intCount % divisor != 0) return;

    // Set before show(), so that a failure reported from inside it clears the mark afterwards; the
    // other order would leave the mark set with nothing on screen.
    interstitialUp_.store(true);
    advert->show();
    // Even if the show has already failed, adsClosed makes update() release the sound on a later
    // frame.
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
    // Not a pure query: when the answer is false, a fresh advert has been asked for.
    RequestRewardedVideo();
    return false;
}

// When nothing is ready this returns without keeping or calling either action, so a caller cannot
// count on one of them running.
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
    // Stored before show(), since the close that leads to them can follow at any time. One pair is
    // kept, and the next show replaces it.
    actionEarnReward = std::move(earned);
    actionCancelReward = std::move(cancelled);
    rewardedUp_.store(true);
    advert->show();
    DisableSoundForAds(true);
}

void AdsManager::DisableSoundForAds(bool isDisable) {
    // An advert still up (a refused show of another one ends while it plays) keeps the sound held.
    if (!isDisable && advertOnScreen()) return;
    engine::AudioSystem::setPaused(isDisable);
}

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
    // Cleared before adsClosed is set, as DisableSoundForAds() refuses the release while an advert
    // counts as up.
    interstitialUp_.store(false);
    RequestInterstitial();
    adsClosed.store(true);
}

void AdsManager::HandleOnAdLeavingApplication() { QAV::Log("HandleAdLeavingApplication event received"); }

// Only notes the reward; update() acts on it once the advert has closed.
void AdsManager::HandleUserEarnedReward() { claimRewarded.store(true); }

void AdsManager::HandleRewardedOnAdClosed() {
    rewardedUp_.store(false);
    closeRewarded.store(true);
    RequestRewardedVideo();
    adsClosed.store(true);
}

// An empty field marks the failure. Nothing is requested here, which keeps repeated failures from
// looping; the next readiness check or show asks again.
void AdsManager::HandleRewardedOnAdFailedToLoad(const std::string& /*message*/) { rewardedVideo.store(nullptr); }

// A show that fails held the sound like any other; it comes back on the next frame.
void AdsManager::HandleOnAdFailedToShow(const std::string& /*message*/) {
    // No replacement is requested here, unlike after a rewarded show that fails;
    // ShowInterstitial() asks for one when it finds the advert not loaded.
    interstitialUp_.store(false);
    adsClosed.store(true);
}

void AdsManager::HandleRewardedOnAdFailedToShow(const std::string& /*message*/) {
    // Ends like a close without the reward: the help's cancel action undoes what
    // the help did before the show (the giant-egg help's pause).
    rewardedUp_.store(false);
    closeRewarded.store(true);
    RequestRewardedVideo();
    adsClosed.store(true);
}
