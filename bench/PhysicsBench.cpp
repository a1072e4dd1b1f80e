// One physics step of a stage-like scene through the engine's physics layer
// (code moves pushed, freezing held, the step, poses written back, events
// delivered), next to the bare simulation stepping the same bodies.
//
// Each iteration plays the same 300 steps (6 s) from a freshly built stage: the
// egg drops from the hand, bounces through the pegs, passes the finish zone,
// meets the flippers (which flip every second) and ends in the respawn zone.
// The scene is built with the timer paused; the counters give the time per step.
// PhysicsStepRatio times both alternately in every iteration and reports
// ours / bare as "ratio".

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/EdgeCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider.h"
#include "platform/physics/Rigidbody.h"
#include "support/PhysicsReplica.h"

namespace {

using engine::Vec2;

constexpr int kStepsPerRun = 300;
// In steps: 50 of the 300 steps that make 6 s, so one flip a second and six in a run.
constexpr int kFlipEvery = 50;
constexpr float kFlipSpeed = 300;

// Listens the way the game's pieces do: reads what the event carries.
class EventCounter : public engine::Component {
public:
    void onTriggerEnter(const engine::ContactEvent& e) override { note(e); }
    void onTriggerExit(const engine::ContactEvent& e) override { note(e); }
    void onCollisionEnter(const engine::ContactEvent& e) override { note(e); }
    void onCollisionExit(const engine::ContactEvent& e) override { note(e); }
    int events = 0;
    int respawns = 0;

private:
    // Enter and exit events of both kinds all end here, so a touch that begins and ends adds two
    // to events.
    void note(const engine::ContactEvent& e) {
        ++events;
        if (e.compareTag("Respawn")) ++respawns;
        // Keeps the compiler from dropping the read of the other body, whose result nothing else
        // uses.
        benchmark::DoNotOptimize(e.otherBody.get());
    }
};

// A complete scene with its own engine and physics world. The order of the members matters:
// physics is constructed from engine, so engine must come first, and it is then destroyed last.
// The flippers and eggCounter are plain pointers into the scene and must not be used once the
// Stage is gone.
struct Stage {
    engine::Engine engine;
    engine::PhysicsWorld physics{engine};
    std::vector<engine::HingeJoint*> flippers;
    EventCounter* eggCounter = nullptr;

    engine::SceneObject* place(const std::string& name, Vec2 p, float rotation = 0,
                               engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = engine.scene().createObject(name, parent);
        o->setPosition({p.x, p.y, 0});
        o->setRotation(rotation);
        return o;
    }

    Stage() {
        // 60 static shapes: the frame, 40 pegs, 8 wedges and 8 shelves.
        place("Left", {-5.5f, 0})->addComponent<engine::BoxCollider>(Vec2{1, 20});
        // The side walls are 1 wide and centred at 5.5 either way, so the inside runs from x = -5
        // to 5.
        place("Right", {5.5f, 0})->addComponent<engine::BoxCollider>(Vec2{1, 20});
        place("Floor", {0, -9.5f})->addComponent<engine::BoxCollider>(Vec2{12, 1});
        place("Ceiling", {0, 9.5f})->addComponent<engine::BoxCollider>(Vec2{12, 1});
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 8; ++col) {
                // Odd rows move right by 0.6, half the spacing, so their pegs sit under the gaps
                // of the row above. Row 1, column 0 lands at x = -4.2 + 0.6 = -3.6 and y = 4 - 1.5
                // = 2.5.
                const float x = -4.2f + 1.2f * static_cast<float>(col) + (row % 2 ? 0.6f : 0.0f);
                place("Peg", {x, 4.0f - 1.5f * static_cast<float>(row)})->addComponent<engine::CircleCollider>(0.15f);
            }
        }
        for (int i = 0; i < 8; ++i) {
            // The parity of i picks the side and i / 2 the level, giving four mirrored pairs: i =
            // 5 is on the right at level 2, so its wedge is at y = 6 - 3.2 = 2.8.
            const float side = i % 2 ? 1.0f : -1.0f;
            place("Wedge", {side * 4.6f, 6.0f - 1.6f * static_cast<float>(i / 2)}, side * 10)
                ->addComponent<engine::PolygonCollider>(std::vector<Vec2>{{0, -0.4f}, {side * 0.5f, 0}, {0, 0.4f}});
            place("Shelf", {side * 3.5f, -3.0f - 0.6f * static_cast<float>(i / 2)}, side * -20)
                ->addComponent<engine::EdgeCollider>(std::vector<Vec2>{{-0.8f, 0}, {0.8f, 0}});
        }
        // Two trigger zones.
        engine::SceneObject* finish = place("Finish", {0, -4});
        finish->setTag("Finish");
        finish->addComponent<engine::BoxCollider>(Vec2{3, 1})->setTrigger(true);
        // The counters on the two zones are never reported; they only add listeners to the work of
        // delivering events.
        finish->addComponent<EventCounter>();
        engine::SceneObject* respawn = place("Respawn", {0, -8.5f});
        respawn->setTag("Respawn");
        // Ten wide, so it spans the whole inside between the walls, and its lower edge at y = -8.8
        // is just above the floor's top at -9: whatever comes down to the floor has to pass
        // through it.
        respawn->addComponent<engine::BoxCollider>(Vec2{10, 0.6f})->setTrigger(true);
        respawn->addComponent<EventCounter>();

        // Two motorised flippers, pinned at their outer ends.
        for (float side : {-1.0f, 1.0f}) {
            engine::SceneObject* f = place(side < 0 ? "FlipperL" : "FlipperR", {side * 2.2f, -6.5f});
            f->addComponent<engine::Rigidbody>()->setMass(3);
            f->addComponent<engine::BoxCollider>(Vec2{2.4f, 0.25f});
            auto* j = f->addComponent<engine::HingeJoint>();
            // Half of the box's 2.4 width, towards the wall: the right flipper, centred at x =
            // 2.2, turns about x = 3.4.
            j->setAnchor({side * 1.2f, 0});
            j->setUseLimits(true);
            j->setLimits(-25, 25);
            j->setUseMotor(true);
            // Opposite signs make the two flippers move as mirror images.
            j->setMotor({side * kFlipSpeed, 3000});
            // Left goes in first and right second; flipBare relies on that order when it picks
            // them by index.
            flippers.push_back(j);
        }

        // The six-part egg on hinges, dropped from the hand.
        engine::SceneObject* egg = place("Egg", {0.3f, 7.5f});
        egg->setTag("Player");
        const Vec2 at[6] = {{0, 0.3f}, {-0.15f, 0.15f}, {0.15f, 0.15f}, {-0.15f, -0.1f}, {0.15f, -0.1f}, {0, -0.25f}};
        engine::SceneObject* parts[6];
        for (int i = 0; i < 6; ++i) {
            // The egg's own position is added to the offset, so a part is placed in scene
            // coordinates although it is a child of the egg.
            parts[i] = place("Part" + std::to_string(i), Vec2{0.3f, 7.5f} + at[i], 0, egg);
            parts[i]->setTag("Player");
            auto* rb = parts[i]->addComponent<engine::Rigidbody>();
            rb->setBullet(true);
            rb->setGravityScale(1.8f);
            rb->setMass(0.2f);
            if (i == 0 || i == 5) {
                parts[i]->addComponent<engine::CircleCollider>(0.12f);
            } else {
                parts[i]->addComponent<engine::PolygonCollider>(
                    std::vector<Vec2>{{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.12f, 0.05f}, {0, 0.13f}, {-0.12f, 0.05f}});
            }
        }
        // Each pair is the part that carries the joint, then the part it is tied to. Together they
        // close a ring, 0-1-3-5-4-2-0, with part 5 carrying two joints. This needs its own loop
        // after the parts are made, because a joint asks for the other part's Rigidbody.
        const int links[6][2] = {{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {5, 4}};
        for (const auto& l : links) {
            auto* j = parts[l[0]]->addComponent<engine::HingeJoint>();
            j->setConnectedBody(parts[l[1]]->getComponentRef<engine::Rigidbody>());
            // The point midway between the two parts, seen from the one carrying the joint. For
            // the link from 1 to 0 that is ((0, 0.3) - (-0.15, 0.15)) / 2 = (0.075, 0.075).
            j->setAnchor((at[l[1]] - at[l[0]]) * 0.5f);
            j->setUseLimits(true);
            j->setLimits(-15, 15);
        }
        // Sits on one part only, so the reported counts are that part's contacts and not those of
        // the whole egg.
        eggCounter = parts[2]->addComponent<EventCounter>();
        physics.syncTransforms(); // joints made, as before the first step of a frame
    }

    // Expects steps counted from 1, so the first flip comes at step 50; a step 0 would flip at
    // once. The current speed is read back from the joint and negated, so no state is kept here.
    void flipAt(int step) {
        if (step % kFlipEvery != 0) return;
        for (engine::HingeJoint* j : flippers) j->setMotorSpeed(-j->motor().motorSpeed);
    }
};

// Gives the replica the same flips as Stage::flipAt. The caller keeps the right flipper's speed in
// `speed`, which must start at kFlipSpeed: at step 50 it becomes -300, so the left flipper gets
// 300 and the right -300, just what flipAt sets on the stage's own joints.
void flipBare(engine::PhysicsReplica& bare, const Stage& stage, int step, float& speed) {
    if (step % kFlipEvery != 0) return;
    speed = -speed;
    bare.setMotorSpeed(*stage.flippers[0], -speed);
    bare.setMotorSpeed(*stage.flippers[1], speed);
}

void reportPerStep(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kStepsPerRun);
    // A rate turned upside down is time per step: 3,000 steps in 0.03 s show as 10 microseconds.
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations() * kStepsPerRun),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PhysicsStepOurs(benchmark::State& state) {
    int events = 0, respawns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<Stage>();
        state.ResumeTiming();
        for (int i = 1; i <= kStepsPerRun; ++i) {
            stage->flipAt(i);
            stage->physics.stepPhysics(engine::Time::fixedDeltaTime());
        }
        // Read before the stage goes, as the counter goes with it. Each iteration overwrites the
        // last, so the counters show one run and not a sum.
        events = stage->eggCounter->events;
        respawns = stage->eggCounter->respawns;
        state.PauseTiming();
        stage.reset();
        state.ResumeTiming();
    }
    state.counters["egg_events"] = events;
    state.counters["egg_respawn_entries"] = respawns;
    reportPerStep(state);
}
BENCHMARK(PhysicsStepOurs)->Unit(benchmark::kMillisecond);

void PhysicsStepBare(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<Stage>();
        // Made before any step, so it starts from the stage as built. The stage has to outlive the
        // loop, since flipBare names the motors by the stage's joints.
        auto bare = std::make_unique<engine::PhysicsReplica>(stage->physics);
        float speed = kFlipSpeed;
        state.ResumeTiming();
        for (int i = 1; i <= kStepsPerRun; ++i) {
            flipBare(*bare, *stage, i, speed);
            bare->step(engine::Time::fixedDeltaTime());
        }
        state.PauseTiming();
        bare.reset();
        stage.reset();
        state.ResumeTiming();
    }
    reportPerStep(state);
}
BENCHMARK(PhysicsStepBare)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so a busy machine slows both alike.
void PhysicsStepRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        // No pausing here: the two sides are timed by the clock around their own loops, which
        // leaves the building out of the counters, though not out of the benchmark's own reported
        // time.
        auto stage = std::make_unique<Stage>();
        auto replica = std::make_unique<engine::PhysicsReplica>(stage->physics);
        float speed = kFlipSpeed;
        const bool oursFirst = state.iterations() % 2 == 0;
        for (int pass = 0; pass < 2; ++pass) {
            const auto t0 = Clock::now();
            if ((pass == 0) == oursFirst) {
                for (int i = 1; i <= kStepsPerRun; ++i) {
                    stage->flipAt(i);
                    stage->physics.stepPhysics(engine::Time::fixedDeltaTime());
                }
                ours += Clock::now() - t0;
            } else {
                for (int i = 1; i <= kStepsPerRun; ++i) {
                    flipBare(*replica, *stage, i, speed);
                    replica->step(engine::Time::fixedDeltaTime());
                }
                bare += Clock::now() - t0;
            }
        }
    }
    // Steps of one side over all iterations, the divisor for both sums.
    const double steps = static_cast<double>(state.iterations() * kStepsPerRun);
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(ours).count() / steps;
    state.counters["bare_us"] = std::chrono::duration<double, std::micro>(bare).count() / steps;
    // The ratio of the summed times, not a mean of ratios per iteration, so slower iterations
    // weigh more.
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(bare).count();
}
BENCHMARK(PhysicsStepRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
