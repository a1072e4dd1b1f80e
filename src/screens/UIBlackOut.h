#pragma once

#include "platform/Component.h"

// The black-out overlay: lights going out at the start of a black-out stage and
// coming back with the light-on help, handing over to the play field's darkness.
class UIBlackOut : public engine::Component {
public:
    void PlayStartBlackOut();
    void PlayEndBlackOut();
    void StartBlackOut();
    void EndBlackOut();
};
