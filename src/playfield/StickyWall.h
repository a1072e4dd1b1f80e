#pragma once

#include "platform/core/Component.h"

#include "platform/core/Color.h"

// On a sticky-wall stage, freezes every body that touches this wall; on other
// stages it is a plain wall and looks dulled, so a sticky day can be told apart.
class StickyWall : public engine::Component {
public:
    void onEnable() override;
    void onCollisionEnter(const engine::ContactEvent& contact) override;
    // The wall's look for the stage's variant as decided now.
    void Refresh();
};
