#pragma once

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Ref.h"

// The pause screen, over the gameplay screen with game time stopped: resume, or
// go back to the menu.
class UIPaused : public engine::Component {
public:
    engine::Ref<engine::Button> resume;
    engine::Ref<engine::Button> backMenu;

    void start() override;

    void Resume();
    void BackMenu();
};
