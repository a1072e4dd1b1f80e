#pragma once

namespace engine {

// A part of the engine that takes its turn at fixed points of the frame
// (physics, input, tweens, animation, particles, drawing, outside services).
// When a system runs is fixed by its row of the system table (SystemTable.h):
// it is called only in the phases its row lists, and within a phase in the
// order of the rows, never by the order in which systems were made.
//
// All of these run on the engine's main thread, inside Engine::runFrame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Phase Begin (frame step 0), before app pause/resume reports and pending start steps.
    virtual void beginFrame() {}
    // Phase Physics (step 1), once per physics step after the fixed updates: the world step and its events.
    virtual void stepPhysics(float /*dt*/) {}
    // Phase Input (step 2).
    virtual void sampleInput() {}
    // Phase Advance (step 5), after the routines: tweens, then animations and particle systems.
    virtual void advance(float /*gameDt*/, float /*realDt*/) {}
    // Phase Draw (step 6), after late updates and deferred destruction.
    virtual void draw() {}
    // Once, when the engine shuts down after its last frame: threads the system keeps
    // are stopped and joined here, so that what stays in memory afterwards is only
    // memory (the game's own process may end without freeing it).
    virtual void stop() {}
};

} // namespace engine
