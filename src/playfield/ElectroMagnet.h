#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Magnet;

// A group of magnets that share one strength: on its first frame it gives the
// magnets on its object and beneath it its own MagnetForce.
class ElectroMagnet : public engine::Component {
public:
    // The strength shared by all its magnets.
    float MagnetForce = 0.0f;
    // The magnets found on its object and its children.
    std::vector<engine::Ref<Magnet>> m_magnets;

    void start() override;
    // Changes the shared strength and hands it to the magnets already collected.
    void SetMagnetForce(float force);

private:
    void shareForce();
};
