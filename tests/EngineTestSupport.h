#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace testsupport {

constexpr engine::Ticks kFrame30 = engine::kTicksPerSecond / 30;

// An engine with helpers to run frames on the virtual clock.
class EngineTest : public ::testing::Test {
protected:
    // Declared before the engine so it outlives the components that write to it.
    std::vector<std::string> journal;
    engine::Engine engine;

    engine::Scene& scene() { return engine.scene(); }
    void runFrames(int n, engine::Ticks step = kFrame30) {
        for (int i = 0; i < n; ++i) engine.runFrame(step);
    }
    std::uint64_t frame() const { return engine.time().frameCount(); }
};

// A component that records its lifecycle steps into a shared journal as "name:step".
class Probe : public engine::Component {
public:
    Probe(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate();
    }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }

    std::function<void()> onUpdate;
    bool recordUpdates = true;

private:
    void note(const char* step) {
        if (!recordUpdates &&
            (std::string(step) == "update" || std::string(step) == "fixed" || std::string(step) == "late"))
            return;
        journal_->push_back(name_ + ":" + step);
    }
    std::vector<std::string>* journal_;
    std::string name_;
};

// A plain component to own routines in tests.
class Host : public engine::Component {};

} // namespace testsupport
