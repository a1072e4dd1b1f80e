#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/SpriteAsset.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/Switch.h"

// The menu, shown over the live stage: the play button and the sound and
// vibration switches, whose positions are stored across launches.
class UIMenu : public engine::Component {
public:
    engine::Ref<engine::Switch> soundToggle;
    engine::Ref<engine::Switch> vibrateToggle;
    engine::Ref<engine::ScreenImage> soundImage;
    engine::Ref<engine::ScreenImage> vibrateImage;
    // 0: on, 1: off.
    std::vector<engine::SpriteAsset> soundSprite;
    std::vector<engine::SpriteAsset> vibrateSprite;

    // Wires the switches and applies the stored settings.
    void start() override;

    // The play button's click (bound to it in the menu's template): the cover
    // starts a fresh session and ends in play.
    void PlayButton();
    // `value` true: sound on.
    void MuteSound(bool value);
    // `value` true: vibration on.
    void VibrateEnable(bool value);
    // Into play over the session in place; the cover calls it after the play button.
    void TransitionInGame();
};
