#pragma once

#include "platform/core/Component.h"

// Keeps the bar of a switchable magnet in step with the magnet: when a trigger
// zone switches the magnet on, its bar lights up, and when a new egg switches it
// off again, the bar goes dark. Sits on the magnet's object.
class MagnetBarFollower : public engine::Component {
public:
    void update() override;

private:
    bool shown_ = false;
    bool lit_ = false;
};
