#pragma once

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

    // Seconds the combo badge takes to grow in or shrink away.
    static constexpr float kComboSeconds = 0.3f;

    // Wires the four buttons.
    void start() override;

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
    void enableHelp(const engine::Ref<engine::Button>& button, const char* name, bool isEnable);
    // The tap on a help: its button goes, and with an advert ready the advert shows.
    void startHelp(const engine::Ref<engine::Button>& button, const char* name, bool pauses,
                   void (UIGameplay::*earned)());
};
