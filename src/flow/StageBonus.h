#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace engine {
class TextRenderer;
}

// The timed bonus stage, on the root of the bonus stage copy: hands appear in
// four lanes and throw eggs toward the bucket until the time is up, then the
// stage is won on its own.
class StageBonus : public engine::Component {
public:
    // Where independent hand k (1..4) appears, entry k - 1.
    std::vector<engine::Ref<engine::SceneObject>> startPoint;
    // Where independent hand k moves to, entry k - 1.
    std::vector<engine::Ref<engine::SceneObject>> endPoint;
    // Where the pan goes on the bonus stage.
    engine::Ref<engine::SceneObject> panPoint;
    float duration = 30.0f;
    float maxIntervalSpawn = 2.0f;
    float minIntervalSpawn = 0.25f;
    // Decoration shown while the time runs.
    std::vector<engine::Ref<engine::SceneObject>> particles;
    // Labels showing the record combo.
    std::vector<engine::Ref<engine::TextRenderer>> maxComboText;
    // Seconds since the bonus time began; negative while not running (-5 once over).
    float timer = 0.0f;
    // Alternative buckets; one is shown per activation.
    std::vector<engine::Ref<engine::SceneObject>> buckets;
    // This run: eggs caught, the longest combo, and the record as it began.
    int caught = 0;
    int bestCombo = 0;
    int recordBefore = 0;

    // Whether the bonus time is over (late eggs count for nothing).
    bool IsTimeUp() const { return timer < 0.0f; }
    // A catch in time: counts it toward the run's summary.
    void CountCatch(int combo);

    void onEnable() override;
    void update() override;

    void RandomizeBucket();
    void EnableStage();
    void DisableStage();
    void UpdateMaxCombo(int combo);
    void SpawnParticles();
    void DespawnParticles();
    engine::Routine RainingEgg();
    // The win, `seconds` after the bonus time is up.
    engine::Routine FinishAfter(float seconds);
    static constexpr float kFinishSeconds = 4.5f;
};
