#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/Switch.h"

// The pause screen, over the gameplay screen with game time stopped: resume,
// restart the stage, go back to the menu, and the sound switch.
class UIPaused : public engine::Component {
public:
    engine::Ref<engine::Button> resume;
    engine::Ref<engine::Button> backMenu;
    engine::Ref<engine::Button> restart;
    engine::Ref<engine::Switch> soundToggle;
    // The switch's icon; its pictures are the menu's.
    engine::Ref<engine::ScreenImage> soundImage;

    void start() override;
    // The switch shows the sound as it is; a bonus run cannot be restarted.
    void onEnable() override;

    void Resume();
    void BackMenu();
    // The stage again from its start, straight into play under the cover.
    void Restart();
    // `on` true: sound on; the same switch as the menu's.
    void SoundSwitch(bool on);

private:
    void showSoundIcon(bool on);
};
