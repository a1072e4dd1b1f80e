#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Rigidbody;
class SceneObject;
} // namespace engine

// Sits on a bonus egg, whose body slides without turning (a round body that
// turned would roll off the flippers and over the buckets), and turns its
// shell as a ball of `radius` would roll along the egg's sideways travel, so
// the egg still looks as if it tumbles. Only the picture turns: the flight is
// the same with or without it. The shell's turn starts from upright whenever
// the egg is taken from the pool again (IndependentEgg puts it back).
class RollingShell : public engine::Component {
public:
    engine::Ref<engine::SceneObject> shell;
    // In the egg's own units; the egg's scale (the giant egg's too) applies.
    float radius = 0.11f;

    void start() override;
    void update() override;

private:
    engine::Ref<engine::Rigidbody> body_;
};
