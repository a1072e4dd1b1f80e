/*
 * Plays one hand's run as a chain of callbacks. Spawn starts a slide along x whose completion
 * calls Drop; Drop releases the egg and schedules the way back, which ends by deactivating the
 * object. The callbacks hold a ref to the hand, checked before use, and the generation number of
 * their run.
 */
#include "playfield/HandIndependent.h"

#include "foundation/Chronos.h"
#include "platform/animation/Tweens.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/ParticleManager.h"
#include "resources/ResourceManager.h"

namespace {

const bool registered = engine::ComponentRegistry::define<HandIndependent>("HandIndependent")
                            .field("spriteRend", &HandIndependent::spriteRend)
                            .field("eggSpawn", &HandIndependent::eggSpawn)
                            .field("particleSpawn", &HandIndependent::particleSpawn);

// The puff of the opening hand (not a crack: the egg is whole).
constexpr float kReleaseEffectSeconds = 0.75f;

} // namespace

void HandIndependent::Spawn(engine::Vec3 endPoint, engine::Vec3 startPoint) {
    // Only stored here, not applied as a position: the slide-out reads start.x later.
    start = startPoint;
    end = endPoint;
    // If run 1 is still waiting when Spawn raises the counter to 2, its slide-out finds 1 != 2 and
    // stops.
    const std::uint64_t generation = ++spawnGeneration_;
    engine::Tweens::moveX(&object(), end.x, kMoveSeconds).onComplete([self = ref<HandIndependent>(), generation] {
        if (self) self->Drop(generation);
    });
}

void HandIndependent::Drop(std::uint64_t generation) {
    ResourceManager* rm = ResourceManager::Instance();
    if (spriteRend) spriteRend->sprite = rm->openHand;
    if (eggSpawn) rm->SpawnEgg(eggSpawn->position().xy(), 0.0f);
    if (particleSpawn) {
        ParticleManager::Instance()->InstantiateVfx("Release", particleSpawn->position().xy(), kReleaseEffectSeconds);
    }
    // As for the player's hand: a slide-out from before the lane's hand was
    // spawned again leaves the new run alone.
    Quillmoss::Chronos::WaitOnSecond(
        [self = ref<HandIndependent>(), generation] {
            if (!self || self->spawnGeneration_ != generation) return;
            engine::Tweens::moveX(&self->object(), self->start.x, kMoveSeconds).onComplete([self, generation] {
                // Checked again because a new Spawn can come during the slide itself; the old run
                // would otherwise hide the new hand.
                if (self && self->spawnGeneration_ == generation) self->object().setActive(false);
            });
        },
        kWaitBeforeSlideOut);
}
