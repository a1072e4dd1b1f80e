#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Rigidbody;
}

class MagnetBar;

// A magnet of a magnet world: on a stage, or on the egg (whose magnets move it).
class Magnet : public engine::Component {
public:
    enum class Pole { North = 0, South = 1 };

    // The magnet's strength.
    float MagnetForce = 0.0f;
    Pole MagneticPole = Pole::North;
    // The body that receives this magnet's force (the egg's magnets only).
    engine::Ref<engine::Rigidbody> RigidBody;
    // The lights of a switchable (South) magnet.
    engine::Ref<MagnetBar> magnetBar;
    // Whether the magnet takes part in the force law.
    bool isMagnetActive = true;

    // Switches the magnet; a South magnet's bar lights up or goes dark with it.
    // For scene controls and animation events.
    void SetMagnetActive(bool isActive);
};
