#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
class SpriteRenderer;
} // namespace engine

// One of the bonus stage's four hands: each spawn slides in, drops one bonus egg
// from the pool, waits, slides back and hides.
class HandIndependent : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> spriteRend;
    engine::Ref<engine::SceneObject> eggSpawn;
    engine::Ref<engine::SceneObject> particleSpawn;
    // Where it was spawned (the slide-out returns to its x) and its stop.
    engine::Vec3 start{};
    engine::Vec3 end{};

    void Spawn(engine::Vec3 endPoint, engine::Vec3 startPoint);

    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kWaitBeforeSlideOut = 0.5f;

private:
    void Drop(std::uint64_t generation);
    std::uint64_t spawnGeneration_ = 0;
};
