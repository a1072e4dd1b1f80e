#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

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
