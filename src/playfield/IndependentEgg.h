#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {
class Rigidbody;
class SceneObject;
} // namespace engine

// Sits on every bonus egg and puts its parts back as built whenever the egg is
// taken from the pool again.
//
// The egg's body slides without turning (a round body that turned would roll
// off the flippers and over the buckets), so the egg turns its `shell` as a
// ball of `rollRadius` would roll along its sideways travel, and still looks
// as if it tumbles. Only the picture turns: the flight is the same with or
// without it; the turn starts from upright again with the parts.
class IndependentEgg : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> child;
    // Each part's local position as built; empty until the first frame.
    std::optional<std::vector<engine::Vec3>> childLocalPos;
    engine::Ref<engine::SceneObject> shell;
    // In the egg's own units; the egg's scale (the giant egg's too) applies.
    float rollRadius = 0.11f;

    void onEnable() override;
    void start() override;
    void update() override;

private:
    engine::Ref<engine::Rigidbody> body_;
};
