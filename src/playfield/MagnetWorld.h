#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class GameManager;
class Magnet;

// The force solver of the magnet worlds. Every physics step each active magnet
// of the egg is pulled toward the magnets of the opposite pole and pushed away
// from those of its own pole, among the first GameManager::magnetLength entries
// of GameManager::magnets. Distance does not weaken the pull: only the
// direction to the other magnet counts.
class MagnetWorld : public engine::Component {
public:
    // Scale factor of the force law.
    float Permeability = 0.05f;
    // Upper bound of the force applied to one magnet in one step.
    float MaxForce = 10000.0f;

    // Sources weaker than this exert nothing.
    static constexpr float kMinSourceForce = 5.0f;
    // 40 pi, to five decimals.
    static constexpr float kFourPiTimesTen = 125.66371f;

    void fixedUpdate() override;

    // The pull on magnet1 from magnet2 (negative along the line between them
    // when the poles are equal), before the strengths weigh it.
    engine::Vec3 CalculateGilbertForce(const Magnet& magnet1, const Magnet& magnet2) const;

private:
    // The force on entry i of the game manager's magnets this step; false when
    // the entry is not moved.
    bool forceOn(const GameManager& gm, int i, engine::Vec3& force) const;
};
