#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "platform/core/Log.h"

using namespace testsupport;
using engine::SceneObject;
using engine::Vec3;
using Journal = std::vector<std::string>;

namespace {

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, AwakeAndEnableRunAtOnceStartBeforeFirstStepsAndUpdate) {
    Journal& j = journal;
    SceneObject* o = scene().createObject("o");
    auto* p = o->addComponent<Probe>(&j, "p");
    EXPECT_EQ(j, (Journal{"p:awake", "p:enable"}));
    j.clear();
    runFrames(1, engine::kPhysicsStepTicks); // exactly one physics step
    EXPECT_EQ(j, (Journal{"p:start", "p:fixed", "p:update", "p:late"}));
    j.clear();
    o->setActive(false);
    o->setActive(true);
    runFrames(1, 0);
    // Start does not run again after re-activation.
    EXPECT_EQ(j, (Journal{"p:disable", "p:enable", "p:update", "p:late"}));
    (void)p;
}

TEST_F(LifecycleTest, ComponentEnabledDuringUpdateStartsNextFrameAndSkipsThatUpdate) {
    Journal& j = journal;
    SceneObject* a = scene().createObject("a");
    auto* pa = a->addComponent<Probe>(&j, "a");
    runFrames(1, 0);
    SceneObject* b = scene().createObject("b");
    pa->onUpdate = [&] {
        if (!b->getComponent<Probe>()) b->addComponent<Probe>(&j, "b");
    };
    j.clear();
    runFrames(1, 0);
    EXPECT_EQ(j, (Journal{"a:update", "b:awake", "b:enable", "a:late"}));
    j.clear();
    runFrames(1, 0);
    EXPECT_EQ(j, (Journal{"b:start", "a:update", "b:update", "a:late", "b:late"}));
}

TEST_F(LifecycleTest, DisabledBeforeFirstFrameStartsOnlyWhenEnabledAgain) {
    Journal& j = journal;
    SceneObject* o = scene().createObject("o");
    auto* p = o->addComponent<Probe>(&j, "p");
    p->recordUpdates = false;
    p->setEnabled(false);
    runFrames(2, 0);
    EXPECT_EQ(j, (Journal{"p:awake", "p:enable", "p:disable"}));
    p->setEnabled(true);
    runFrames(1, 0);
    EXPECT_EQ(j, (Journal{"p:awake", "p:enable", "p:disable", "p:enable", "p:start"}));
}

TEST_F(LifecycleTest, CopyWakesAllPartsBeforeEnablingAnyParentsFirst) {
    Journal& j = journal;
    scene().beginBatch();
    SceneObject* root = scene().createObject("root");
    SceneObject* child = scene().createObject("child", root);
    root->addComponent<Probe>(&j, "root1");
    root->addComponent<Probe>(&j, "root2");
    child->addComponent<Probe>(&j, "child");
    EXPECT_TRUE(j.empty());
    scene().endBatch();
    EXPECT_EQ(j,
              (Journal{"root1:awake", "root2:awake", "child:awake", "root1:enable", "root2:enable", "child:enable"}));
}

TEST_F(LifecycleTest, DeactivationDisablesChildrenFirstAndInactiveObjectsWakeOnActivation) {
    Journal& j = journal;
    SceneObject* root = scene().createObject("root");
    SceneObject* child = scene().createObject("child", root);
    root->addComponent<Probe>(&j, "root");
    child->addComponent<Probe>(&j, "child");
    j.clear();
    root->setActive(false);
    EXPECT_EQ(j, (Journal{"child:disable", "root:disable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    SceneObject* sleeper = scene().createObject("sleeper", root);
    j.clear();
    sleeper->addComponent<Probe>(&j, "sleeper"); // parent inactive: nothing runs yet
    EXPECT_TRUE(j.empty());
    root->setActive(true);
    EXPECT_EQ(j, (Journal{"sleeper:awake", "root:enable", "child:enable", "sleeper:enable"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredAndReferencesReadAsGone) {
    Journal& j = journal;
    SceneObject* o = scene().createObject("o");
    auto* p = o->addComponent<Probe>(&j, "p");
    p->recordUpdates = false;
    engine::Ref<SceneObject> ref = o->ref();
    engine::Ref<Probe> probeRef = p->ref<Probe>();
    runFrames(1, 0);
    j.clear();
    p->onUpdate = [&] { scene().destroy(o); };
    p->recordUpdates = true;
    runFrames(1, 0);
    // The destroyed object still finished its frame; then it was gone.
    EXPECT_EQ(j, (Journal{"p:update", "p:late", "p:disable", "p:destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(scene().findFirst<Probe>(), nullptr);
}

TEST_F(LifecycleTest, FailingUpdateIsLoggedAndTheFrameGoesOn) {
    Journal& j = journal;
    engine::LogCapture log;
    auto* bad = scene().createObject("bad")->addComponent<Probe>(&j, "bad");
    auto* good = scene().createObject("good")->addComponent<Probe>(&j, "good");
    (void)good;
    bad->onUpdate = [] { throw std::runtime_error("boom"); };
    runFrames(1, 0);
    j.clear();
    runFrames(1, 0);
    EXPECT_EQ(j, (Journal{"bad:update", "good:update", "bad:late", "good:late"}));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Error);
    EXPECT_NE(log.lines()[0].text.find("boom"), std::string::npos);
}

TEST_F(LifecycleTest, AppPauseReachesActiveComponentsAtStartOfNextFrame) {
    Journal& j = journal;
    auto* p = scene().createObject("o")->addComponent<Probe>(&j, "p");
    p->recordUpdates = false;
    runFrames(1, 0);
    j.clear();
    engine.postAppPause(true);
    EXPECT_TRUE(j.empty());
    engine.postAppPause(false);
    runFrames(1, 0);
    EXPECT_EQ(j, (Journal{"p:pause", "p:resume"}));
}

TEST_F(LifecycleTest, LookupFindsActiveComponentsInCreationAndHierarchyOrder) {
    Journal& j = journal;
    SceneObject* a = scene().createObject("a");
    SceneObject* b = scene().createObject("b");
    SceneObject* a1 = scene().createObject("a1", a);
    auto* pb = b->addComponent<Probe>(&j, "b");
    auto* pa1 = a1->addComponent<Probe>(&j, "a1");
    auto* pa = a->addComponent<Probe>(&j, "a");
    EXPECT_EQ(scene().findFirst<Probe>(), pb);
    EXPECT_EQ(scene().count<Probe>(), 3);
    EXPECT_EQ(a->getComponentsInChildren<Probe>(), (std::vector<Probe*>{pa, pa1}));
    a1->setActive(false);
    EXPECT_EQ(a->getComponentsInChildren<Probe>(), (std::vector<Probe*>{pa}));
    EXPECT_EQ(a->getComponentsInChildren<Probe>(true), (std::vector<Probe*>{pa, pa1}));
    b->setActive(false);
    EXPECT_EQ(scene().findFirst<Probe>(), pa);
    EXPECT_EQ(scene().count<Probe>(), 1);
    EXPECT_EQ(a->find("a1"), a1);
    EXPECT_EQ(scene().findObject("a"), a);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldOrLocalPlacement) {
    SceneObject* parent = scene().createObject("parent");
    parent->setLocalPosition({10, 5, 0});
    parent->setLocalRotation(90);
    parent->setLocalScale({2, 2, 1});
    SceneObject* keepWorld = scene().createObject("w");
    keepWorld->setLocalPosition({12, 5, 0});
    keepWorld->setParent(parent, true);
    EXPECT_NEAR(keepWorld->position().x, 12, 1e-4);
    EXPECT_NEAR(keepWorld->position().y, 5, 1e-4);
    EXPECT_NEAR(keepWorld->localPosition().x, 0, 1e-4);
    EXPECT_NEAR(keepWorld->localPosition().y, -1, 1e-4);
    EXPECT_NEAR(keepWorld->rotation(), 0, 1e-4);

    SceneObject* keepLocal = scene().createObject("l");
    keepLocal->setLocalPosition({1, 0, 0});
    keepLocal->setParent(parent, false);
    EXPECT_EQ(keepLocal->localPosition(), (Vec3{1, 0, 0}));
    EXPECT_NEAR(keepLocal->position().x, 10, 1e-4);
    EXPECT_NEAR(keepLocal->position().y, 7, 1e-4);

    // Moving the parent moves the child's world placement.
    const auto before = keepLocal->placementVersion();
    parent->setPosition({0, 0, 0});
    EXPECT_NE(keepLocal->placementVersion(), before);
    EXPECT_NEAR(keepLocal->position().y, 2, 1e-4);
}

} // namespace
