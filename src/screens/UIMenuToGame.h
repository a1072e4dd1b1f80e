#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// The full-screen cover shown while a new session is started under it and the
// menu is put in place, or, after the menu's play button, play itself.
class UIMenuToGame : public engine::Component {
public:
    // `intoPlay` false: the cover ends on the menu (start-up, back to the menu);
    // true: it ends in play on the stored stage, the hand waiting for the press.
    void Transition(bool intoPlay = false);

private:
    engine::Routine _Transition(bool intoPlay);
};
