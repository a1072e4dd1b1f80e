// The system table fixes when systems run: by their row, never by the order in
// which they were made, joined or first asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/ScreenInput.h"

namespace {

using engine::FramePhase;
using engine::SystemSlot;

const char* phaseName(FramePhase p) {
    switch (p) {
        case FramePhase::Begin: return "begin";
        case FramePhase::Physics: return "physics";
        case FramePhase::Input: return "input";
        case FramePhase::Advance: return "advance";
        case FramePhase::Draw: return "draw";
    }
    return "?";
}

// Takes every phase's turn it is given and writes "name:phase" into the journal.
class Recorder : public engine::EngineSystem {
public:
    Recorder(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void beginFrame() override { note(FramePhase::Begin); }
    void stepPhysics(float) override { note(FramePhase::Physics); }
    void sampleInput() override { note(FramePhase::Input); }
    void advance(float, float) override { note(FramePhase::Advance); }
    void draw() override { note(FramePhase::Draw); }
    // Runs once, in the next turn of `phase`, after the journal line.
    void onTurn(FramePhase phase, std::function<void()> action) {
        phase_ = phase;
        action_ = std::move(action);
    }

private:
    void note(FramePhase p) {
        journal_.push_back(name_ + ":" + phaseName(p));
        if (action_ && p == phase_) std::exchange(action_, nullptr)();
    }
    std::vector<std::string>& journal_;
    std::string name_;
    FramePhase phase_ = FramePhase::Begin;
    std::function<void()> action_;
};

std::vector<SystemSlot> applicationSlots() {
    std::vector<SystemSlot> slots;
    for (const engine::SystemRow& row : engine::kSystemTable) {
        if (row.owner == engine::SystemOwner::Application) slots.push_back(row.slot);
    }
    return slots;
}

// What one frame with one physics step must journal: the table's rows in order,
// each in the phases its row lists.
std::vector<std::string> expectedFrame(const std::vector<SystemSlot>& present) {
    std::vector<std::string> out;
    for (FramePhase phase :
         {FramePhase::Begin, FramePhase::Physics, FramePhase::Input, FramePhase::Advance, FramePhase::Draw}) {
        for (const engine::SystemRow& row : engine::kSystemTable) {
            if ((row.phases & engine::phaseBit(phase)) == 0) continue;
            if (std::find(present.begin(), present.end(), row.slot) == present.end()) continue;
            out.push_back(std::string(row.name) + ":" + phaseName(phase));
        }
    }
    return out;
}

class SystemTableTest : public testsupport::EngineTest {
protected:
    // A frame of one physics step's length holds exactly one.
    void runOneFrame() { engine.runFrame(engine::kPhysicsStepTicks); }

    std::vector<std::unique_ptr<Recorder>> recorders;
    Recorder& joinRecorder(SystemSlot slot, std::string name = {}) {
        if (name.empty()) name = engine::systemRow(slot).name;
        recorders.push_back(std::make_unique<Recorder>(journal, name));
        engine.join(slot, *recorders.back());
        return *recorders.back();
    }
    void TearDown() override {
        for (auto& r : recorders) engine.leave(*r);
    }
};

TEST_F(SystemTableTest, TheFrameOrderIsTheTablesWhateverOrderTheSystemsJoinedIn) {
    const std::vector<SystemSlot> slots = applicationSlots();
    const std::vector<std::string> expected = expectedFrame(slots);
    // The table's order, its reverse and a few shuffles.
    std::vector<std::vector<SystemSlot>> orders{slots, {slots.rbegin(), slots.rend()}};
    std::mt19937 shuffle(7);
    for (int i = 0; i < 4; ++i) {
        orders.push_back(slots);
        std::shuffle(orders.back().begin(), orders.back().end(), shuffle);
    }
    for (const auto& order : orders) {
        for (auto& r : recorders) engine.leave(*r);
        recorders.clear();
        for (SystemSlot slot : order) joinRecorder(slot);
        journal.clear();
        runOneFrame();
        EXPECT_EQ(journal, expected);
    }
}

TEST_F(SystemTableTest, SystemsOfOneKindRunInTheOrderTheyJoinedWithinTheirRow) {
    joinRecorder(SystemSlot::Observer, "second observer"); // the last row, joined first
    joinRecorder(SystemSlot::Video, "first video");
    joinRecorder(SystemSlot::Video, "second video");
    joinRecorder(SystemSlot::Audio);
    journal.clear();
    runOneFrame();
    const std::vector<std::string> advance{"audio:advance", "first video:advance", "second video:advance",
                                           "second observer:advance"};
    std::vector<std::string> seen;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(seen),
                 [](const std::string& line) { return line.ends_with(":advance"); });
    EXPECT_EQ(seen, advance);
}

TEST_F(SystemTableTest, JoiningAndLeavingDuringAPhase) {
    Recorder& audio = joinRecorder(SystemSlot::Audio);
    Recorder& first = joinRecorder(SystemSlot::Video, "first video");
    joinRecorder(SystemSlot::Video, "second video");
    joinRecorder(SystemSlot::Observer);
    Recorder late(journal, "late");
    // A system joining a later row of the running phase takes its turn in it; one
    // leaving takes no further turn, and the next of its row is not skipped.
    audio.onTurn(FramePhase::Advance, [&] { engine.join(SystemSlot::Observer, late); });
    first.onTurn(FramePhase::Advance, [&] { engine.leave(first); });
    journal.clear();
    runOneFrame();
    std::vector<std::string> seen;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(seen),
                 [](const std::string& line) { return line.ends_with(":advance") || line.ends_with(":draw"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"audio:advance", "first video:advance", "second video:advance",
                                              "observer:advance", "late:advance", "observer:draw", "late:draw"}));

    // Joining again, in another row too, changes nothing.
    engine.join(SystemSlot::Http, late);
    journal.clear();
    runOneFrame();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late:begin"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first video:advance"), 0);
    EXPECT_TRUE(engine.leave(late));
    EXPECT_FALSE(engine.leave(late));
}

TEST_F(SystemTableTest, TheEngineMakesItsOwnSystemsAndTheApplicationTheRest) {
    // The engine's systems exist from the start, the same ones however they are asked for.
    engine::RenderSystem* render = &engine.system<engine::RenderSystem>();
    engine::TweenSystem* tweens = &engine.system<engine::TweenSystem>();
    runOneFrame();
    EXPECT_EQ(&engine.system<engine::TweenSystem>(), tweens);
    EXPECT_EQ(&engine.system<engine::RenderSystem>(), render);
    // They are no scene objects.
    EXPECT_TRUE(scene().roots().empty());
    EXPECT_TRUE(scene().components().empty());

    Recorder stranger(journal, "stranger");
    for (const engine::SystemRow& row : engine::kSystemTable) {
        if (row.owner == engine::SystemOwner::Engine) {
            EXPECT_THROW(engine.join(row.slot, stranger), std::logic_error) << row.name;
        }
    }
}

} // namespace
