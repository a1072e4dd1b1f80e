#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

// The black-out overlay: lights going out at the start of a black-out stage and
// coming back with the light-on help, handing over to the play field's darkness.
class UIBlackOut : public engine::Component {
public:
    void PlayStartBlackOut();
    void PlayEndBlackOut();
    void StartBlackOut();
    void EndBlackOut();

    // Length of the lights-out and lights-on animations.
    static constexpr float kAnimationSeconds = 1.0f;

private:
    engine::Routine handOverAfterAnimation(bool lightsOut);
};
