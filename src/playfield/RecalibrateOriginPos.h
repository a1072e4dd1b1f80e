#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {
class Rigidbody;
}

// Pulls its object back to the local position it had on its first frame, and to
// zero rotation, while its body is not moving up or down.
class RecalibrateOriginPos : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> rb2D;
    engine::Vec3 originPos{};

    void start() override;
    void update() override;

    // Recalibrates only while the vertical speed lies strictly inside this band.
    static constexpr float kVerticalSpeedBand = 0.25f;
    static constexpr float kTweenSeconds = 0.2f;
};
