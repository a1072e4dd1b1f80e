/*
 * Checks that the saved values go straight to the settings store under fixed keys and come back
 * after a new load. An in-memory store is installed as the global settings for each test, and
 * `loaded` runs the Preload routine on a fresh component, which plays the part of a restart
 * because the store stays the same.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EngineTestSupport.h"
#include "flow/SaveData.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"

using namespace testsupport;

namespace {

class SaveDataTest : public EngineTest {
protected:
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    void SetUp() override { engine::setSettings(store.get()); }
    // The engine is shut down while the settings still point to the store, and only then is the
    // global pointer cleared, before the store itself is destroyed.
    void TearDown() override {
        engine.shutdown();
        engine::setSettings(nullptr);
    }
    // Preload is a routine, so it needs a host to run it and frames to finish in.
    SaveData* loaded() {
        auto* host = scene().createObject("Session")->addComponent<Host>();
        auto* data = host->object().addComponent<SaveData>();
        host->startRoutine(data->Preload());
        runFrames(2);
        return data;
    }
};

struct Value {
    const char* key;
    // Setter and getter share one name; these pointer types pick the overload.
    void (SaveData::*set)(std::int32_t);
    std::int32_t (SaveData::*get)() const;
};

const Value kValues[] = {
    {"MaxCombo", &SaveData::MaxCombo, &SaveData::MaxCombo},
    {"BlackOut", &SaveData::BlackOutTrigger, &SaveData::BlackOutTrigger},
    {"LatestBlackOut", &SaveData::LatestBlackOut, &SaveData::LatestBlackOut},
    {"StickyWall", &SaveData::StickyWallTrigger, &SaveData::StickyWallTrigger},
    {"LatestStickyWall", &SaveData::LatestStickyWall, &SaveData::LatestStickyWall},
};

TEST_F(SaveDataTest, FreshInstallReadsZeroAndWritesNothing) {
    SaveData* data = loaded();
    for (const auto& v : kValues) {
        EXPECT_EQ((data->*v.get)(), 0) << v.key;
        EXPECT_FALSE(store->hasKey(v.key)) << v.key;
    }
}

TEST_F(SaveDataTest, EachValueIsStoredAtOnceUnderItsKeyAndReadAfterARestart) {
    SaveData* data = loaded();
    std::int32_t n = 3;
    for (const auto& v : kValues) {
        (data->*v.set)(n);
        EXPECT_EQ(store->getInt(v.key, -1), n) << v.key;
        ++n;
    }
    SaveData* again = loaded();
    n = 3;
    for (const auto& v : kValues) EXPECT_EQ((again->*v.get)(), n++) << v.key;
}

// The component is added but Preload is not started, so the stored 3 must not show.
TEST_F(SaveDataTest, NothingIsReadBeforeTheLoad) {
    store->setInt("LatestBlackOut", 3);
    auto* data = scene().createObject("Session")->addComponent<SaveData>();
    EXPECT_EQ(data->LatestBlackOut(), 0);
}

} // namespace
