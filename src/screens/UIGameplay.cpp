/*
 * Drives the in-play screen: timed banners, the bonus summary, the combo badge and the three helps
 * earned by watching an advert. Banners and summaries run as routines whose handles are kept, so
 * showing a new one first stops the old. A banner's words wait in pendingBanner_ until the screen
 * is enabled and the cover is gone. A help tap goes through startHelp, which shows the advert and
 * passes on the reward method and CancelSkipLevel as its two outcomes. A help may pause the game
 * through GameManager's isGamePaused, and each outcome then has to clear it.
 */
#include "screens/UIGameplay.h"

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "platform/animation/Tweens.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/sdk/Vibrator.h"
#include "resources/AudioManager.h"
#include "resources/ResourceManager.h"
#include "screens/UIBlackOut.h"
#include "screens/UIManager.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIGameplay>("UIGameplay")
                            .field("pause", &UIGameplay::pause)
                            .field("stageText", &UIGameplay::stageText)
                            .field("comboText", &UIGameplay::comboText)
                            .field("combo", &UIGameplay::combo)
                            .field("skipButton", &UIGameplay::skipButton)
                            .field("blackout", &UIGameplay::blackout)
                            .field("giantEgg", &UIGameplay::giantEgg)
                            .field("timerText", &UIGameplay::timerText)
                            .field("banner", &UIGameplay::banner)
                            .field("bannerText", &UIGameplay::bannerText)
                            .field("bonusSummary", &UIGameplay::bonusSummary)
                            .field("summaryCaught", &UIGameplay::summaryCaught)
                            .field("summaryCombo", &UIGameplay::summaryCombo)
                            .field("summaryRecord", &UIGameplay::summaryRecord);

AdsManager* adsManager() { return SDKController::Instance()->adsManager.get(); }

bool rewardedReady() {
    AdsManager* ads = adsManager();
    return ads && ads->IsRewardedVideoReady();
}

int currentStage() { return StageManager::Instance()->currentStage; }

void tapFeedback(Enums::SFX sound) {
    AudioManager::Instance()->PlaySound(sound);
    engine::Vibrator::vibrate(50);
}
} // namespace

void UIGameplay::start() {
    auto wire = [this](const engine::Ref<engine::Button>& button, void (UIGameplay::*action)()) {
        if (engine::Button* b = button.get()) b->onClick = [this, action] { (this->*action)(); };
    };
    wire(pause, &UIGameplay::PauseGame);
    wire(skipButton, &UIGameplay::SkipLevel);
    wire(blackout, &UIGameplay::LightOn);
    wire(giantEgg, &UIGameplay::GiantEgg);
}

void UIGameplay::onEnable() {
    // Words still waiting have not been shown yet, either because ShowBanner ran while the screen
    // was hidden or because the screen was hidden while the cover was still up.
    if (pendingBanner_) bannerRoutine_ = startRoutine(bannerRoutine());
}

void UIGameplay::onDisable() {
    // Only the visible banner goes: pendingBanner_ is kept, unlike in HideBanner, so words not yet
    // shown get their turn on the next enable.
    takeBannerDown();
    HideBonusSummary();
}

void UIGameplay::ShowBonusSummary(int caught, int bestCombo, int record, bool newRecord) {
    HideBonusSummary();
    summaryRoutine_ = startRoutine(summaryRoutine(caught, bestCombo, record, newRecord));
}

void UIGameplay::HideBonusSummary() {
    stopRoutine(summaryRoutine_);
    if (engine::SceneObject* card = bonusSummary.get()) card->setActive(false);
}

engine::Routine UIGameplay::summaryRoutine(int caught, int bestCombo, int record, bool newRecord) {
    co_await engine::waitSeconds(kSummaryDelay);
    auto put = [](const engine::Ref<engine::ScreenText>& field, const std::string& words) {
        if (engine::ScreenText* t = field.get()) t->text = words;
    };
    put(summaryCaught, std::to_string(caught));
    put(summaryCombo, std::to_string(bestCombo) + "x");
    // A record of 12 reads "NEW! 12x" when this run set it and "12x" otherwise.
    put(summaryRecord, (newRecord ? "NEW! " : "") + std::to_string(record) + "x");
    if (engine::SceneObject* card = bonusSummary.get()) {
        // An earlier scale tween left running would keep changing the size set just below.
        engine::Tweens::kill(card);
        card->setActive(true);
        card->setLocalScale(engine::Vec3{0.7f, 0.7f, 1.0f});
        engine::Tweens::scale(card, 1.0f, 0.25f);
    }
    engine().record("bonus_summary",
                    {{"caught", caught}, {"bestCombo", bestCombo}, {"record", record}, {"newRecord", newRecord}});
}

void UIGameplay::takeBannerDown() {
    engine::SceneObject* b = banner.get();
    if (!b || !b->activeSelf()) return;
    b->setActive(false);
    engine().record("stage_banner", {{"shown", false}});
}

void UIGameplay::HideBanner() {
    // The routine stops before its words are cleared, because playBanner reads them without
    // checking that they are there.
    stopRoutine(bannerRoutine_);
    pendingBanner_.reset();
    takeBannerDown();
}

void UIGameplay::ShowBanner(const std::string& words) {
    // Clearing comes before the empty check, which is how an empty text removes the current
    // banner.
    HideBanner();
    if (words.empty()) return;
    pendingBanner_ = words;
    if (object().activeInHierarchy()) bannerRoutine_ = startRoutine(bannerRoutine());
}

void UIGameplay::playBanner() {
    // Copied before the reset, which destroys the stored string. From here on the words count as
    // shown, so enabling the screen again does not repeat them.
    const std::string words = *pendingBanner_;
    pendingBanner_.reset();
    engine::SceneObject* b = banner.get();
    if (!b) return;
    if (engine::ScreenText* t = bannerText.get()) t->text = words;
    engine::Tweens::kill(b);
    b->setActive(true);
    b->setLocalScale(engine::Vec3{0.6f, 0.6f, 1.0f});
    engine::Tweens::scale(b, 1.0f, 0.25f);
    engine().record("stage_banner", {{"text", words}, {"shown", true}});
}

engine::Routine UIGameplay::bannerRoutine() {
    // Play that begins from the menu begins under the menu-to-game cover: the banner
    // waits for the cover to go, so that the player reads it for its whole time.
    auto coverUp = [this] {
        const UIManager* ui = engine().scene().findFirst<UIManager>(); // none in a screen's own tests
        const engine::SceneObject* cover = ui ? ui->menuToGame.get() : nullptr;
        return cover && cover->activeInHierarchy();
    };
    while (coverUp()) co_await engine::nextFrame();
    playBanner();
    // The wait starts after the cover has gone: 1.5 seconds under the cover still leave the full
    // 2.2 seconds of reading.
    co_await engine::waitSeconds(kBannerSeconds);
    takeBannerDown();
}

void UIGameplay::EnableCombo(bool isEnable) {
    engine::SceneObject* badge = combo.get();
    // Asking for the state the badge already has does nothing, so repeated true calls during a
    // combo do not restart the growth from zero.
    if (!badge || badge->activeSelf() == isEnable) return;
    engine::Tweens::kill(badge);
    if (isEnable) {
        badge->setActive(true);
        badge->setLocalScale(engine::Vec3{0, 0, 0});
        engine::Tweens::scale(badge, 1.0f, kComboSeconds);
    } else {
        badge->setLocalScale(engine::Vec3::one());
        // The callback comes 0.3 seconds later and takes a reference, so a badge gone by then is
        // skipped. Switching the badge off earlier would hide the shrinking.
        engine::Ref<engine::SceneObject> held = combo;
        engine::Tweens::scale(badge, 0.0f, kComboSeconds).onComplete([held] {
            if (engine::SceneObject* b = held.get()) b->setActive(false);
        });
    }
}

void UIGameplay::enableHelp(const engine::Ref<engine::Button>& button, const char* name, bool isEnable) {
    engine::Button* b = button.get();
    if (!b) return;
    // Hidden by default: with isEnable true and no advert ready, `shown` is false and the button
    // stays off. The record keeps both inputs, so the reason can be read from it.
    b->object().setActive(false);
    const bool ready = rewardedReady();
    const bool shown = ready && isEnable;
    if (shown) b->object().setActive(true);
    engine().record("help", {{"help", name}, {"wanted", isEnable}, {"advertReady", ready}, {"shown", shown}});
}

void UIGameplay::EnableSkipButton(bool isEnable) { enableHelp(skipButton, "skip_level", isEnable); }

void UIGameplay::EnableBlackoutButton(bool isEnable) { enableHelp(blackout, "light_on", isEnable); }

void UIGameplay::EnableGiantEggButton(bool isEnable) { enableHelp(giantEgg, "giant_egg", isEnable); }

void UIGameplay::PauseGame() {
    GameManager* gm = GameManager::Instance();
    if (gm->isGameEnded) return;
    tapFeedback(Enums::SFX::PAUSE);
    gm->isGamePaused = true;
    UIManager::Instance()->UIState(Enums::UISTATE::PAUSE);
}

void UIGameplay::startHelp(const engine::Ref<engine::Button>& button, const char* name, bool pauses,
                           void (UIGameplay::*earned)()) {
    tapFeedback(Enums::SFX::CLICK);
    // The button goes before the advert is asked for, so a second tap cannot request another one.
    enableHelp(button, name, false);
    AdsManager* ads = adsManager();
    // Readiness is asked again because the button may have been shown long before the tap; with
    // nothing ready the tap ends here, before any pause is set.
    if (!ads || !ads->IsRewardedVideoReady()) return;
    if (pauses) GameManager::Instance()->isGamePaused = true;
    // The advert can outlast this screen, so both callbacks hold a reference and check it.
    engine::Ref<UIGameplay> self = ref<UIGameplay>();
    // A reward that comes once the stage it was asked on has ended helps no other stage.
    const int askedOn = currentStage();
    ads->ShowRewardedVideo(
        [self, earned, askedOn] {
            GameManager* gm = GameManager::Instance();
            if (gm->isGameEnded || currentStage() != askedOn) {
                // The reward method is not called on this path, so a pause set for the giant egg
                // has to be lifted here. A help asked for on stage 7 and earned on stage 8 ends
                // this way.
                gm->isGamePaused = false;
                return;
            }
            if (UIGameplay* ui = self.get()) (ui->*earned)();
        },
        [self] {
            if (UIGameplay* ui = self.get()) ui->CancelSkipLevel();
        });
    SDKController* sdk = SDKController::Instance();
    sdk->SendDesignEvent("Click Watch Rewarded Ads Skip Level");
    sdk->SendFacebookAnalytic("ClickWatchRewardedAdsSkipLevel", "stage", currentStage());
}

void UIGameplay::SkipLevel() { startHelp(skipButton, "skip_level", false, &UIGameplay::OnSuccessSkipLevel); }

void UIGameplay::LightOn() { startHelp(blackout, "light_on", false, &UIGameplay::OnSuccessLightOn); }

// The one help that pauses the game for its advert; its success method and CancelSkipLevel both
// resume it.
void UIGameplay::GiantEgg() { startHelp(giantEgg, "giant_egg", true, &UIGameplay::OnSuccessGiantEgg); }

void UIGameplay::OnSuccessSkipLevel() {
    GameManager::Instance()->FinishGame(true);
    SDKController* sdk = SDKController::Instance();
    sdk->SendDesignEvent("Success Watch Rewarded Ads Skip Level");
    sdk->SendFacebookAnalytic("SuccessWatchRewardedAdsSkipLevel", "stage", currentStage());
}

void UIGameplay::OnSuccessLightOn() {
    if (engine::SceneObject* darkness = ResourceManager::Instance()->blackout.get()) darkness->setActive(false);
    GameManager::Instance()->lightOn = true;
    if (UIBlackOut* overlay = UIManager::Instance()->uiBlackOut.get()) overlay->PlayEndBlackOut();
    SDKController::Instance()->SendDesignEvent("Success Watch Rewarded Ads Skip Level");
}

void UIGameplay::OnSuccessGiantEgg() {
    GameManager* gm = GameManager::Instance();
    gm->isGamePaused = false;
    gm->giantEgg = true;
    SDKController::Instance()->SendDesignEvent("Success Watch Rewarded Ads Skip Level");
}

void UIGameplay::CancelSkipLevel() {
    // Reached from all three helps, so the pause is cleared without asking which of them was
    // cancelled.
    GameManager::Instance()->isGamePaused = false;
    SDKController* sdk = SDKController::Instance();
    sdk->SendDesignEvent("Failed Watch Rewarded Ads Skip Level");
    sdk->SendFacebookAnalytic("FailedWatchRewardedAdsSkipLevel", "stage", currentStage());
}
