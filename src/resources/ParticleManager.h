#pragma once

#include <deque>
#include <string>

#include "foundation/SingletonComponent.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"

// Named visual effects ("Crack", "Perfect", ...), shown for a while and then removed.
class ParticleManager : public SingletonComponent<ParticleManager> {
public:
    // Queues the effect `id` at a world position for `lifeTime` seconds.
    void InstantiateVfx(const std::string& id, engine::Vec2 vec, float lifeTime);
    // Queues the effect `id` under `parent` for `lifeTime` seconds.
    void InstantiateVfx(const std::string& id, engine::SceneObject* parent, float lifeTime);

    void update() override;

private:
    engine::Routine _InstantiateVfx(std::string id, engine::Vec2 vec, float lifeTime);
    engine::Routine _InstantiateVfx(std::string id, engine::Ref<engine::SceneObject> parent, float lifeTime);
    std::deque<engine::Routine> pending_;
};
