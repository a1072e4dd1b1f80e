#pragma once

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

#include <vector>

namespace engine {

class Animation;
class Engine;
class ParticleSystem;

// The animation phase of the frame: after the tweens, every Animation advances,
// then every ParticleSystem, each in the order they woke (parents before
// children within a template copy), while it is enabled on an active object.
// Components enlist themselves when they wake.
//
// Like the tween system, it lives on a hidden object of the engine's scene, made
// the first time it is asked for (after the tween system, so tweens go first).
class AnimationSystem : public Component, public EngineSystem {
public:
    static AnimationSystem& of(Engine& engine);
    static AnimationSystem* find(Engine& engine);

    void enlist(Animation& animation);
    void enlist(ParticleSystem& particles);

    void advance(float gameDt, float realDt) override;
    void onDestroy() override;

private:
    Engine* engine_ = nullptr;
    std::vector<Ref<Animation>> animations_;
    std::vector<Ref<ParticleSystem>> particles_;
};

} // namespace engine
