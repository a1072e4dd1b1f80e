#pragma once

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenText.h"

// The gameplay screen: the pause button, the stage caption, the combo badge, the
// bonus-stage timer and the three helps paid for with a rewarded advert (skip the
// level, turn the light on in a black-out stage, a giant egg).
class UIGameplay : public engine::Component {
public:
    engine::Ref<engine::Button> pause;
    engine::Ref<engine::ScreenText> stageText;
    engine::Ref<engine::ScreenText> comboText;
    engine::Ref<engine::SceneObject> combo;
    engine::Ref<engine::Button> skipButton;
    engine::Ref<engine::Button> blackout;
    engine::Ref<engine::Button> giantEgg;
    engine::Ref<engine::ScreenText> timerText;
    // A short word across the screen as a stage of another kind begins ("Sticky
    // walls!", "Lights out!", the bonus stage's instruction).
    engine::Ref<engine::SceneObject> banner;
    engine::Ref<engine::ScreenText> bannerText;
    // The bonus stage's summary card, between its end and the win.
    engine::Ref<engine::SceneObject> bonusSummary;
    engine::Ref<engine::ScreenText> summaryCaught;
    engine::Ref<engine::ScreenText> summaryCombo;
    engine::Ref<engine::ScreenText> summaryRecord;

    // Seconds the combo badge takes to grow in or shrink away.
    static constexpr float kComboSeconds = 0.3f;
    // Seconds a banner stays up once the player sees it.
    static constexpr double kBannerSeconds = 2.2;
    // Seconds after the bonus time's end before its summary shows (the "Stop" word first).
    static constexpr double kSummaryDelay = 1.0;

    // Wires the four buttons.
    void start() override;
    // A banner waiting for the screen is shown with it; one shown goes with it.
    void onEnable() override;
    void onDisable() override;

    // The banner for the stage just started: shown when this screen is (at once
    // if it is up) and the menu-to-game cover is gone, for kBannerSeconds. An
    // empty text takes any banner away.
    void ShowBanner(const std::string& words);
    // Takes the banner away at once, and one waiting for the screen too.
    void HideBanner();
    // The bonus run's summary, kSummaryDelay from now: eggs caught, the run's
    // best combo and the record (`newRecord`: this run set it).
    void ShowBonusSummary(int caught, int bestCombo, int record, bool newRecord);
    void HideBonusSummary();

    void EnableCombo(bool isEnable);
    // A help button shows only when `isEnable` holds and a rewarded advert is ready.
    void EnableSkipButton(bool isEnable);
    void EnableBlackoutButton(bool isEnable);
    void EnableGiantEggButton(bool isEnable);

    void PauseGame();
    void SkipLevel();
    void LightOn();
    void GiantEgg();

    void OnSuccessSkipLevel();
    void OnSuccessLightOn();
    void OnSuccessGiantEgg();
    void CancelSkipLevel();

private:
    std::optional<std::string> pendingBanner_;
    engine::RoutineHandle bannerRoutine_;
    engine::RoutineHandle summaryRoutine_;

    void playBanner();
    void takeBannerDown();
    engine::Routine bannerRoutine();
    engine::Routine summaryRoutine(int caught, int bestCombo, int record, bool newRecord);
    void enableHelp(const engine::Ref<engine::Button>& button, const char* name, bool isEnable);
    // The tap on a help: its button goes, and with an advert ready the advert shows.
    void startHelp(const engine::Ref<engine::Button>& button, const char* name, bool pauses,
                   void (UIGameplay::*earned)());
};
