#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace engine {
class TextRenderer;
}

// The gameplay screen: stage caption, combo badge, bonus timer and the help buttons.
class UIGameplay : public engine::Component {
public:
    engine::Ref<engine::SceneObject> pause;
    engine::Ref<engine::TextRenderer> stageText;
    engine::Ref<engine::TextRenderer> comboText;
    engine::Ref<engine::SceneObject> combo;
    engine::Ref<engine::SceneObject> skipButton;
    engine::Ref<engine::SceneObject> blackout;
    engine::Ref<engine::SceneObject> giantEgg;
    engine::Ref<engine::TextRenderer> timerText;

    void EnableCombo(bool isEnable);
    void EnableSkipButton(bool isEnable);
    void EnableBlackoutButton(bool isEnable);
    void EnableGiantEggButton(bool isEnable);
};
