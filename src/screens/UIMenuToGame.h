#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// The full-screen cover shown while a new session is started under it and the
// menu is put in place.
class UIMenuToGame : public engine::Component {
public:
    void Transition();

private:
    engine::Routine _Transition();
};
