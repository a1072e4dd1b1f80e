#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
class SpriteRenderer;
} // namespace engine

// The player's hand. At every respawn it slides from the stage's start point to
// its stop and waits there with the egg; a press lets the egg go, which starts
// play, and the hand slides back out and hides. It carries the black-out stage's
// flashlight until the egg is dropped and then hands it to the egg.
class Hand : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> spriteRend;
    engine::Ref<engine::SceneObject> flashlight;
    engine::Ref<engine::SceneObject> eggSpawn;
    engine::Ref<engine::SceneObject> particleSpawn;
    // True while the hand waits at its stop with the egg, ready to drop it.
    bool isFinished = false;

    // Slide-in toward the current stage's end point.
    void Spawn();
    // Drops the player's egg and starts play.
    void SpawnEgg();

    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kWaitBeforeSlideOut = 0.5f;

private:
    // Counts the slide-ins; a slide-out belongs to the slide-in it followed and
    // does nothing once the hand has been spawned again.
    std::uint64_t spawnGeneration_ = 0;
};
