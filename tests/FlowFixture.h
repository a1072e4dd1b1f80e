/*
 * Gives the manager tests an engine with in-memory settings, and ways to run frames and look back
 * at what happened. SetUp installs the settings, the trace writer and the resources; a test then
 * calls launch() before it uses a manager, and drives frames with runUntil, runSeconds or
 * pressBack. What the engine traces is appended to one list that stateCount and linesOf search, so
 * their counts run from the start of the test.
 */
#pragma once

// The game's managers as the scene file makes them, on a small resource store
// (tests/data/flow): a few stages, the bonus stage, bare screens and play-field
// pieces. launch() runs the start-up chain until the menu is up.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTestSupport.h"
#include "flow/GameManager.h"
#include "flow/SaveData.h"
#include "flow/StageManager.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "resources/ResourceManager.h"
#include "screens/UIManager.h"

namespace testsupport {

class FlowTest : public EngineTest {
protected:
    struct TraceLine {
        double t;
        std::string kind;
        nlohmann::json fields;
    };

    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    std::unique_ptr<engine::ResourceStore> resources;
    std::vector<TraceLine> trace;
    engine::LogCapture logs;

    void SetUp() override {
        engine::Log::setStderrEnabled(false);
        engine::setSettings(store.get());
        engine.setTraceWriter([this](std::string_view kind, const nlohmann::json& fields) {
            trace.push_back({engine.time().unscaledTime(), std::string(kind), fields});
        });
        resources = std::make_unique<engine::ResourceStore>(engine, SUNNYSIDE_TEST_DATA "/flow");
        engine::ResourceStore::setCurrent(resources.get());
        engine.system<engine::Input>().setScreenSize(1080, 1920);
    }

    void TearDown() override {
        // The engine goes first, while its settings and resources are still in place; the
        // current-store pointer is cleared before the store it points to is freed.
        engine.shutdown();
        engine::ResourceStore::setCurrent(nullptr);
        resources.reset();
        engine::setSettings(nullptr);
        engine::Log::setStderrEnabled(true);
    }

    // Copies the scene and runs the start-up chain until the menu is shown.
    void launch() {
        engine::Template* scene = resources->findTemplate("Scenes/Main");
        ASSERT_NE(scene, nullptr);
        scene->instantiate(nullptr, true);
        ASSERT_TRUE(runUntil([this] { return stateCount("MENU") > 0; }, 600)) << "the menu never came up";
    }

    // Runs frames until `done` holds; false when it did not within `maxFrames`.
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            runFrames(1);
        }
        // Looks once more, because the last frame may be the one that made it true.
        return done();
    }
    // A frame is a thirtieth of a second, and the added half rounds to the nearest frame: 0.8
    // gives 24.5, cut to 24.
    void runSeconds(double seconds) { runFrames(static_cast<int>(seconds * 30.0 + 0.5)); }

    int stateCount(const std::string& state) const {
        int n = 0;
        for (const auto& l : trace) {
            if (l.kind == "ui_state" && l.fields["state"] == state) ++n;
        }
        return n;
    }
    // The pointers lead into trace, so they hold only until a later frame adds a line.
    std::vector<const TraceLine*> linesOf(const std::string& kind) const {
        std::vector<const TraceLine*> out;
        for (const auto& l : trace) {
            if (l.kind == kind) out.push_back(&l);
        }
        return out;
    }

    void pressBack() {
        engine.system<engine::Input>().pushKey(engine::Key::Escape, true);
        // Input is sampled once a frame, so press and release each get a frame of their own.
        runFrames(1);
        engine.system<engine::Input>().pushKey(engine::Key::Escape, false);
        runFrames(1);
    }

    GameManager* gm() { return GameManager::Instance(); }
    StageManager* sm() { return StageManager::Instance(); }
    ResourceManager* rm() { return ResourceManager::Instance(); }
    UIManager* ui() { return UIManager::Instance(); }
};

} // namespace testsupport
