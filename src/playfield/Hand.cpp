#include "playfield/Hand.h"

#include <string>

#include "flow/StageData.h"
#include "flow/StageManager.h"
#include "foundation/Chronos.h"
#include "foundation/Enums.h"
#include "platform/animation/Tweens.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/AudioManager.h"
#include "resources/ParticleManager.h"
#include "resources/ResourceManager.h"
#include "screens/UIManager.h"
#include "services/SDKController.h"

namespace {

const bool registered = engine::ComponentRegistry::define<Hand>("Hand")
                            .field("spriteRend", &Hand::spriteRend)
                            .field("flashlight", &Hand::flashlight)
                            .field("eggSpawn", &Hand::eggSpawn)
                            .field("particleSpawn", &Hand::particleSpawn);

// The puff of the opening hand (not a crack: the egg is whole).
constexpr float kReleaseEffectSeconds = 0.75f;
const engine::Vec3 kFlashlightOnHand{4.1f, 0.3f, 0.0f};

// The current stage's description.
StageData* currentStageData() {
    StageManager* sm = StageManager::Instance();
    return sm->stageData[sm->currentStage].get();
}

} // namespace

void Hand::Spawn() {
    isFinished = false;
    const std::uint64_t generation = ++spawnGeneration_;
    if (flashlight) {
        flashlight->setParent(&object(), true);
        flashlight->setLocalPosition(kFlashlightOnHand);
    }
    const float stopX = currentStageData()->endPoint->position().x;
    engine::Tweens::moveX(&object(), stopX, kMoveSeconds).onComplete([self = ref<Hand>(), generation] {
        if (self && self->spawnGeneration_ == generation) self->isFinished = true;
    });
}

void Hand::SpawnEgg() {
    isFinished = false;
    ResourceManager* rm = ResourceManager::Instance();
    rm->SpawnPlayer();
    // The dropped egg may be aimed and flung once it rests on ground.
    StageManager::Instance()->respawned = true;
    // Play has started: the stage's hint has been read.
    StageManager::Instance()->HideHint();
    if (flashlight && rm->eggMiddle) {
        flashlight->setParent(&*rm->eggMiddle, true);
        flashlight->setLocalPosition({0, 0, 0});
    }
    AudioManager::Instance()->PlaySound(Enums::SFX::DROP);
    if (particleSpawn) {
        ParticleManager::Instance()->InstantiateVfx("Release", particleSpawn->position().xy(), kReleaseEffectSeconds);
    }

    // The slide-out belongs to this drop. A crack soon after the drop spawns the
    // hand again; the old slide-out must then leave the fresh hand alone.
    const std::uint64_t generation = spawnGeneration_;
    Quillmoss::Chronos::WaitOnSecond(
        [self = ref<Hand>(), generation] {
            if (!self || self->spawnGeneration_ != generation) return;
            const float startX = currentStageData()->startPoint->position().x;
            engine::Tweens::moveX(&self->object(), startX, kMoveSeconds).onComplete([self, generation] {
                if (!self || self->spawnGeneration_ != generation) return;
                ResourceManager::Instance()->DespawnHand();
            });
        },
        kWaitBeforeSlideOut);

    UIManager::Instance()->UIState(Enums::UISTATE::INGAME);
    const int stageNumber = StageManager::Instance()->currentStage + 1;
    SDKController* sdk = SDKController::Instance();
    sdk->SendProgression(engine::GameAnalytics::Progression::Start, std::to_string(stageNumber));
    sdk->SendFacebookAnalytic("CompleteStart", "stage", stageNumber);
}
