#pragma once

// The component and the store the template fixtures in tests/data/templates use.

#include <filesystem>
#include <memory>

#include "EngineTestSupport.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/SpriteAsset.h"

namespace testsupport {

// Registered as "FixtureLight". Counts its own lifecycle steps, so a test can
// tell a template (which never runs) from its copies.
class FixtureLight : public engine::Component {
public:
    int level = 0;
    engine::Ref<engine::SceneObject> bulb;
    engine::Ref<FixtureLight> switch_;
    engine::TemplateAsset spawn;
    engine::SpriteAsset sprite;
    engine::AudioClipAsset clip;

    int awakes = 0;
    int enables = 0;
    int starts = 0;
    int updates = 0;
    bool activeWhenWoken = false;

    void awake() override {
        ++awakes;
        activeWhenWoken = object().activeInHierarchy();
    }
    void onEnable() override { ++enables; }
    void start() override { ++starts; }
    void update() override { ++updates; }
};

inline std::filesystem::path templateFixtures() { return std::filesystem::path(SUNNYSIDE_TEST_DATA) / "templates"; }

// An engine whose current resource store is tests/data/templates.
class TemplateFixtureTest : public EngineTest {
protected:
    void SetUp() override { engine::ResourceStore::setCurrent(store.get()); }
    void TearDown() override { engine::ResourceStore::setCurrent(nullptr); }

    std::unique_ptr<engine::ResourceStore> store = std::make_unique<engine::ResourceStore>(engine, templateFixtures());
};

} // namespace testsupport
