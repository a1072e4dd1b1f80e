#pragma once

#include <deque>
#include <string>

#include "foundation/SingletonComponent.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

// Named visual effects ("Crack", "Perfect", ...), shown for a while and then
// removed. A request is queued and returns at once; each frame the oldest one
// starts, and one physics step later its template (PARTICLE_PATH + name) is
// copied into the scene and destroyed again `lifeTime` seconds of game time after.
// Nothing is pooled: every request copies the template afresh.
class ParticleManager : public SingletonComponent<ParticleManager> {
public:
    static inline const std::string PARTICLE_PATH = "Prefabs/Particles/";

    // Queues the effect `id` at a world position (depth 0, no rotation) for `lifeTime` seconds.
    void InstantiateVfx(const std::string& id, engine::Vec2 vec, float lifeTime);
    // Queues the effect `id` under `parent`, keeping the template's local placement, for `lifeTime` seconds.
    void InstantiateVfx(const std::string& id, engine::SceneObject* parent, float lifeTime);

    // Requests queued and not started yet.
    std::size_t pendingCount() const { return pending_.size(); }

    void update() override;

private:
    engine::Routine _InstantiateVfx(std::string id, engine::Vec2 vec, float lifeTime);
    engine::Routine _InstantiateVfx(std::string id, engine::Ref<engine::SceneObject> parent, float lifeTime);
    // Records the effect in the trace and removes it after its lifetime.
    engine::Routine Expire(engine::Ref<engine::SceneObject> effect, std::string id, float lifeTime);

    std::deque<engine::Routine> pending_;
};
