#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/core/SystemTable.h"

#include <vector>

namespace engine {

class Animation;
class ParticleSystem;

// The animation phase of the frame: after the tweens, every Animation advances,
// then every ParticleSystem, each in the order they woke (parents before
// children within a template copy), while it is enabled on an active object.
// Components enlist themselves when they wake; a component stays on the list until
// it is destroyed and is skipped while it is not active and enabled.
//
// The engine owns one (engine.system<AnimationSystem>()); it comes after the
// tween system in the system table, so tweens go first. Main thread only.
class AnimationSystem : public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Animation;

    void enlist(Animation& animation);
    void enlist(ParticleSystem& particles);

    void advance(float gameDt, float realDt) override;

private:
    std::vector<Ref<Animation>> animations_;
    std::vector<Ref<ParticleSystem>> particles_;
};

} // namespace engine
