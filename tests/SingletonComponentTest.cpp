/*
 * Checks how Instance() finds or creates the one component of a class, when it marks the holder to
 * survive scene loads, and what it returns after a destruction. Each test places components in the
 * fixture's scene, or none, and then calls Instance().
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "foundation/SingletonComponent.h"

using namespace testsupport;

class GameManagerLike : public SingletonComponent<GameManagerLike> {};
// A second class, needed to show that the quitting state belongs to one class and is not shared by
// all singletons.
class OtherManager : public SingletonComponent<OtherManager> {};

// Reads its own class's instance while it wakes; must not dead-lock.
class SelfReader : public SingletonComponent<SelfReader> {
public:
    SelfReader* seenInAwake = nullptr;
    // Calls Instance() again while the outer Instance() call is still creating this object, so the
    // lookup has to be re-entrant.
    void awake() override { seenInAwake = Instance(); }
};

namespace {

class SingletonComponentTest : public EngineTest {};

TEST_F(SingletonComponentTest, CreatesANamedHolderWhenNoneExistsAndKeepsReturningIt) {
    GameManagerLike* first = GameManagerLike::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "(SINGLETON) GameManagerLike");
    EXPECT_TRUE(first->object().survivesSceneLoads());
    EXPECT_EQ(GameManagerLike::Instance(), first);
    EXPECT_EQ(scene().count<GameManagerLike>(), 1);
}

TEST_F(SingletonComponentTest, FindsTheOneInTheSceneWithoutMarkingIt) {
    auto* placed = scene().createObject("Managers")->addComponent<GameManagerLike>();
    EXPECT_EQ(GameManagerLike::Instance(), placed);
    // Contrast with the created holder above: a single placed component is returned with its
    // object left unmarked.
    EXPECT_FALSE(placed->object().survivesSceneLoads());
}

TEST_F(SingletonComponentTest, WithTwoInTheSceneReturnsTheFirstAndMarksOnlyIt) {
    auto* a = scene().createObject("A")->addComponent<GameManagerLike>();
    auto* b = scene().createObject("B")->addComponent<GameManagerLike>();
    EXPECT_EQ(GameManagerLike::Instance(), a);
    EXPECT_TRUE(a->object().survivesSceneLoads());
    EXPECT_FALSE(b->object().survivesSceneLoads());
}

TEST_F(SingletonComponentTest, AfterOneIsDestroyedInstanceIsNullForThatClassOnly) {
    auto* a = scene().createObject("A")->addComponent<GameManagerLike>();
    scene().createObject("B")->addComponent<GameManagerLike>();
    OtherManager* other = OtherManager::Instance();
    scene().destroy(a);
    // One frame runs between the destroy request and the checks.
    runFrames(1);
    EXPECT_TRUE(GameManagerLike::applicationIsQuitting());
    // Null is expected although B still holds a live component: the flag wins over a search of the
    // scene.
    EXPECT_EQ(GameManagerLike::Instance(), nullptr);
    EXPECT_EQ(scene().count<GameManagerLike>(), 1); // the other one is still there
    EXPECT_EQ(OtherManager::Instance(), other);
}

TEST_F(SingletonComponentTest, ReadingItsOwnInstanceWhileWakingDoesNotDeadlock) {
    SelfReader* made = SelfReader::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->seenInAwake, made);
}

TEST_F(SingletonComponentTest, InactiveObjectsAreNotFound) {
    auto* hidden = scene().createObject("Hidden")->addComponent<GameManagerLike>();
    // The component still exists, but Instance() must pass over it and make a new holder.
    hidden->object().setActive(false);
    GameManagerLike* got = GameManagerLike::Instance();
    EXPECT_NE(got, hidden);
    EXPECT_EQ(got->object().name(), "(SINGLETON) GameManagerLike");
}

} // namespace
