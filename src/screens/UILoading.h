#pragma once

#include "platform/animation/Animation.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Slider.h"

// The loading screen, up from launch until the menu is first shown. Its bar
// follows the start-up chain: the screens, the sound clips, the save data, the
// stage templates and copies and the play-field pieces loaded so far.
class UILoading : public engine::Component {
public:
    // The loading bar, 0 to 100.
    engine::Ref<engine::Slider> loading;
    // Taken from this object on the first frame.
    engine::Ref<engine::Animation> anim;
    // Shows the bar's value as a percentage (optional).
    engine::Ref<engine::ScreenText> percentText;

    void start() override;
    // Moves the bar up to what the start-up chain has loaded.
    void update() override;

    // Adds `value` to the bar; the bar keeps to its range.
    void Loading(int value);
    void TransitionLoading();

    // What the start-up chain has loaded so far, 0 to 1.
    static float ChainProgress();

private:
    engine::Routine _TransitionLoading();
};
