#pragma once

#include "platform/core/Component.h"

// Keeps the black-out cover's circle of light on the player's flashlight: every
// frame, after play has moved things, the cover's object is centred on the
// flashlight's world position (in the hand, or on the egg once it is dropped).
// Its depth stays as it is.
class FollowFlashlight : public engine::Component {
public:
    void onEnable() override;
    void lateUpdate() override;

private:
    void follow();
};
