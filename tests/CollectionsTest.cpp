/*
 * Exercises the collection components: the integer and bool ones write each element through to the
 * settings store under a key built from its index, while the generic ones are tested just for
 * reading entries back and refusing bad indexes. The fixture installs a fresh in-memory store as
 * the global settings before a test and clears that pointer afterwards, ahead of the store's
 * destruction.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "EngineTestSupport.h"
#include "foundation/BoolCollection2D.h"
#include "foundation/DataCollection.h"
#include "foundation/DataCollection2D.h"
#include "foundation/IntegerCollection.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"

using namespace testsupport;

namespace {

class CollectionsTest : public EngineTest {
protected:
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    void SetUp() override { engine::setSettings(store.get()); }
    void TearDown() override { engine::setSettings(nullptr); }
    engine::SceneObject* holder() { return scene().createObject("holder"); }
};

TEST_F(CollectionsTest, IntegerWritesGoThroughAndReadsNeverLoadTheStore) {
    auto* ints = holder()->addComponent<IntegerCollection>();
    ints->operator[](0) = 7;
    // Keys count from one: index 499 lands on ls500, and 500 is the first index refused.
    ints->operator[](499) = -3;
    EXPECT_EQ(store->getInt("ls1", 0), 7);
    EXPECT_EQ(store->getInt("ls500", 0), -3);
    EXPECT_EQ(static_cast<int>(ints->operator[](0)), 7);
    // A second component reads 0 although ls1 already holds 7, so reads come from the component's
    // own entries.
    auto* fresh = holder()->addComponent<IntegerCollection>();
    EXPECT_EQ(static_cast<int>(fresh->operator[](0)), 0);
    EXPECT_THROW(ints->operator[](500) = 1, std::out_of_range);
    EXPECT_FALSE(store->hasKey("ls501"));
}

TEST_F(CollectionsTest, BoolWritesUseStageAndCoinKeysRowByRow) {
    auto* coins = holder()->addComponent<BoolCollection2D>();
    (*coins)(0, 4) = true;
    (*coins)(2, 1) = true;
    (*coins)(2, 1) = false;
    EXPECT_EQ(store->getInt("Stage1_Coin5", -1), 1);
    EXPECT_EQ(store->getInt("Stage3_Coin2", -1), 0);
    EXPECT_TRUE(coins->sc[0 * 5 + 4]);
    EXPECT_THROW((*coins)(100, 0) = true, std::out_of_range);
    // Unchecked, column 5 of row 0 would be flat index 5, which is the entry of (1, 0).
    EXPECT_THROW((*coins)(0, 5) = true, std::out_of_range);
}

TEST_F(CollectionsTest, DataCollectionsKeepEntriesInMemoryOnly) {
    auto* names = holder()->addComponent<DataCollection<std::string>>();
    auto* grid = holder()->addComponent<DataCollection2D<float>>();
    (*names)[3] = "three";
    (*grid)(1, 2) = 1.5f;
    EXPECT_EQ((*names)[3], "three");
    EXPECT_EQ(grid->arr[1 * 5 + 2], 1.5f);
    EXPECT_THROW((*grid)(0, 5), std::out_of_range);
    EXPECT_THROW((*names)[500], std::out_of_range);
}

} // namespace
