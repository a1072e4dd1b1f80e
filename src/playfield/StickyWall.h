#pragma once

#include "platform/core/Component.h"

// On a sticky-wall stage, freezes every body that touches this wall.
class StickyWall : public engine::Component {
public:
    void onCollisionEnter(const engine::ContactEvent& contact) override;
};
