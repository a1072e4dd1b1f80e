#pragma once

namespace engine {

// A part of the engine that takes its turn at fixed points of the frame
// (physics, input, tweens, animation, particles, drawing, outside services).
// Systems are called in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Phase 0, before app pause/resume reports and pending start steps.
    virtual void beginFrame() {}
    // Phase 1, once per physics step after the fixed updates: the world step and its events.
    virtual void stepPhysics(float /*dt*/) {}
    // Phase 2.
    virtual void sampleInput() {}
    // Phase 5, after the routines: tweens, then animations and particle systems.
    virtual void advance(float /*gameDt*/, float /*realDt*/) {}
    // Phase 6, after late updates and deferred destruction.
    virtual void draw() {}
};

} // namespace engine
