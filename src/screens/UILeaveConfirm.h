#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/SpriteAsset.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenImage.h"

// The leave confirmation: exit the game (the egg cracks, and the game closes a
// moment later) or go back to the menu.
class UILeaveConfirm : public engine::Component {
public:
    engine::Ref<engine::Button> exit;
    engine::Ref<engine::Button> back;
    engine::SpriteAsset crackedEgg;
    engine::Ref<engine::ScreenImage> egg;
    // Set by the exit button; each visit to the screen starts with it clear.
    bool isClicked = false;

    // Seconds from the exit button to the game closing.
    static constexpr double kLeaveSeconds = 0.3;

    void awake() override;
    void start() override;
    // Each visit starts fresh: the whole egg, and the buttons answering again.
    void onEnable() override;

    void Exit();
    void Back();

private:
    engine::Routine Leave();

    engine::SpriteAsset wholeEgg_;
};
