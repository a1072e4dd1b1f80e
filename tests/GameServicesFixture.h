#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTestSupport.h"
#include "platform/audio/AudioSystem.h"
#include "platform/sdk/PlatformServices.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"

namespace testsupport {

// A headless engine with an in-memory settings store, a silent audio system and a
// set of outside services the test fills in (all null at first), installed for the
// game to find. The trace is collected.
class GameServicesTest : public EngineTest {
protected:
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    engine::PlatformServices services;
    std::unique_ptr<engine::AudioSystem> audio;

    void SetUp() override {
        engine.setHeadless(true);
        engine.setTraceWriter([this](std::string_view kind, const nlohmann::json& f) {
            std::lock_guard lock(traceMutex_);
            trace_.emplace_back(std::string(kind), f);
        });
        engine::setSettings(store.get());
        audio = std::make_unique<engine::AudioSystem>(engine, engine::AudioSystem::Output::Silent);
        engine::PlatformServices::install(&services);
    }
    void TearDown() override {
        engine.shutdown();
        stopServices();
        engine::PlatformServices::install(nullptr);
        engine::setSettings(nullptr);
        engine.setTraceWriter(nullptr);
    }
    // Ends the test's own services before the scene and the trace go.
    virtual void stopServices() {}

    // Runs frames until `seconds` of virtual time have passed since the start.
    void runUntil(double seconds) {
        while (engine.time().unscaledTime() + 1e-9 < seconds) runFrames(1);
    }
    void runFor(double seconds) { runUntil(engine.time().unscaledTime() + seconds); }

    // The trace events of one kind whose fields include every entry of `match`.
    std::vector<nlohmann::json> traced(const std::string& kind,
                                       const nlohmann::json& match = nlohmann::json::object()) {
        std::lock_guard lock(traceMutex_);
        std::vector<nlohmann::json> out;
        for (const auto& [k, f] : trace_) {
            if (k != kind) continue;
            bool all = true;
            for (const auto& [key, value] : match.items())
                if (!f.contains(key) || f[key] != value) all = false;
            if (all) out.push_back(f);
        }
        return out;
    }
    void clearTrace() {
        std::lock_guard lock(traceMutex_);
        trace_.clear();
    }

private:
    std::mutex traceMutex_;
    std::vector<std::pair<std::string, nlohmann::json>> trace_;
};

} // namespace testsupport
