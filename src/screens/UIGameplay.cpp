#include "screens/UIGameplay.h"

#include "platform/ComponentRegistry.h"
#include "platform/TextRenderer.h"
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
                            .field("timerText", &UIGameplay::timerText);

// A help button shows only when its condition holds and a rewarded advert is ready.
void showHelp(const engine::Ref<engine::SceneObject>& button, bool isEnable) {
    engine::SceneObject* b = button.get();
    if (!b) return;
    b->setActive(false);
    AdsManager* ads = SDKController::Instance()->adsManager.get();
    if (ads && ads->IsRewardedVideoReady() && isEnable) b->setActive(true);
}
} // namespace

void UIGameplay::EnableCombo(bool isEnable) {
    if (combo) combo->setActive(isEnable);
}

void UIGameplay::EnableSkipButton(bool isEnable) { showHelp(skipButton, isEnable); }

void UIGameplay::EnableBlackoutButton(bool isEnable) { showHelp(blackout, isEnable); }

void UIGameplay::EnableGiantEggButton(bool isEnable) { showHelp(giantEgg, isEnable); }
