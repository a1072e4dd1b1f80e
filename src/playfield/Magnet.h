#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace engine {
class Rigidbody;
}

// A magnet of a magnet world: on a stage, or on the egg (whose magnets move it).
class Magnet : public engine::Component {
public:
    enum class Pole { North = 0, South = 1 };

    // The magnet's strength.
    float MagnetForce = 0.0f;
    Pole MagneticPole = Pole::North;
    // The body that receives this magnet's force (the egg's magnets only).
    engine::Ref<engine::Rigidbody> RigidBody;
    // Whether the magnet takes part in the force law.
    bool isMagnetActive = true;
};
