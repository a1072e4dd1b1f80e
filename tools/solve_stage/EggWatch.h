#pragma once

#include "AttemptResult.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace engine {
class SceneObject;
}

namespace engine {
class Engine;
}

namespace solver {

// Watches the player's egg at the end of every frame of a run: where it goes,
// how close it comes to the pan, whether it cracks, rests or wins. It ends the
// run early once the outcome is settled, so a search does not wait out the clock.
class EggWatch : public engine::EngineSystem {
public:
    struct Rules {
        bool stopOnCrack = true;   // a lost egg ends the attempt
        double lastPress = 0;      // after this nothing more is pressed
        double stillSeconds = 3.0; // an egg lying this long outside a win is stuck
        bool seeSolid = false;     // map what is solid once the egg rests on a ledge
    };

    EggWatch(engine::Engine& engine, Rules rules, AttemptResult& result);

    void draw() override;

    // Nothing more is pressed after `t` (a run that carries on with a new plan).
    void setLastPress(double t) { rules_.lastPress = t; }

private:
    // Notes the first moment the egg lies still on ground it may be flung from.
    void watchLedge(const engine::SceneObject& egg, const engine::Vec3& at, bool still, double now);

    engine::Engine& engine_;
    Rules rules_;
    AttemptResult& result_;
    bool eggWasActive_ = false;
    double stillSince_ = -1;
    double groundStillSince_ = -1;
    double quitAt_ = -1;
    int frame_ = 0;
};

} // namespace solver
