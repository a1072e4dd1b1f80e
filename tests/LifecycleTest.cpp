/*
 * Takes scene objects through creation, enabling, frames, failure, reparenting and destruction and
 * checks which callbacks run and in what order. Probe components write entries such as "p:awake"
 * to a shared journal, and the tests clear it after the setup so that a comparison covers just the
 * step in question. The comparisons are exact, so one extra callback fails a test as surely as a
 * missing one. Time moves only through the frames a test runs, and a frame given zero ticks makes
 * no physics step.
 */
#include <gtest/gtest.h>

#include <functional>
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
    // Awake and enable ran inside addComponent, but start waits for the first frame, where it
    // comes ahead of the physics step. The tick count matters: with zero ticks, as in the frame
    // below, there is no "p:fixed" entry.
    runFrames(1, engine::kPhysicsStepTicks); // exactly one physics step
    EXPECT_EQ(j, (Journal{"p:start", "p:fixed", "p:update", "p:late"}));
    j.clear();
    // Switching off and on between frames calls disable and enable at once. Neither awake nor
    // start is repeated, as both belong to the component's first activation.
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
    // The callback runs in both frames below, so the check for an existing Probe keeps the second
    // frame from adding another one.
    pa->onUpdate = [&] {
        if (!b->getComponent<Probe>()) b->addComponent<Probe>(&j, "b");
    };
    j.clear();
    runFrames(1, 0);
    // The new component wakes in the middle of a's update, yet gets neither update nor late in
    // that frame. Its start comes in the next frame, before even a's update, so a component is
    // never updated before it has started.
    EXPECT_EQ(j, (Journal{"a:update", "b:awake", "b:enable", "a:late"}));
    j.clear();
    runFrames(1, 0);
    EXPECT_EQ(j, (Journal{"b:start", "a:update", "b:update", "a:late", "b:late"}));
}

TEST_F(LifecycleTest, DisabledBeforeFirstFrameStartsOnlyWhenEnabledAgain) {
    Journal& j = journal;
    SceneObject* o = scene().createObject("o");
    auto* p = o->addComponent<Probe>(&j, "p");
    // With updates unrecorded, the journal holds only lifecycle entries. It is not cleared in this
    // test, so the second comparison repeats the first one's entries and adds the new ones.
    p->recordUpdates = false;
    p->setEnabled(false);
    runFrames(2, 0);
    // Two whole frames pass without a start, since the component was disabled before the first of
    // them. Start stays pending until a frame finds it enabled.
    EXPECT_EQ(j, (Journal{"p:awake", "p:enable", "p:disable"}));
    p->setEnabled(true);
    runFrames(1, 0);
    EXPECT_EQ(j, (Journal{"p:awake", "p:enable", "p:disable", "p:enable", "p:start"}));
}

TEST_F(LifecycleTest, CopyWakesAllPartsBeforeEnablingAnyParentsFirst) {
    Journal& j = journal;
    // Inside a batch, added components stay silent; endBatch then makes two passes over them. In
    // the first all three wake, in the second they are enabled, so an enable callback can rely on
    // its siblings and children being awake.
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
    // Only the root was switched off. The child keeps its own flag and is inactive just through
    // its parent, which is why it comes back by itself when the root is activated again.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    SceneObject* sleeper = scene().createObject("sleeper", root);
    j.clear();
    sleeper->addComponent<Probe>(&j, "sleeper"); // parent inactive: nothing runs yet
    EXPECT_TRUE(j.empty());
    root->setActive(true);
    // The sleeper has never been active, so it must wake first, and it does so before any enable
    // runs. The other two woke earlier and are only enabled, parent before child.
    EXPECT_EQ(j, (Journal{"sleeper:awake", "root:enable", "child:enable", "sleeper:enable"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredAndReferencesReadAsGone) {
    Journal& j = journal;
    SceneObject* o = scene().createObject("o");
    auto* p = o->addComponent<Probe>(&j, "p");
    p->recordUpdates = false;
    // The references are taken while both are alive. After the destruction the raw pointers o and
    // p dangle, and only these references can still be asked.
    engine::Ref<SceneObject> ref = o->ref();
    engine::Ref<Probe> probeRef = p->ref<Probe>();
    runFrames(1, 0);
    j.clear();
    // The component destroys its own object from within its update. Were this carried out at once,
    // the object would be freed under the running callback; it waits for the end of the frame, so
    // "p:late" still appears.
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
    // The entry "bad:update" is written although the callback throws, and "bad:late" follows: a
    // failure ends that one call, not the component's frame, and does not switch the component
    // off.
    EXPECT_EQ(j, (Journal{"bad:update", "good:update", "bad:late", "good:late"}));
    // The capture began before the first frame and is not cleared with the journal, so it holds
    // one error for each of the two frames.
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
    // Posting only queues the change. Both the pause and the resume are posted before the next
    // frame, which delivers both in the order posted rather than cancelling them out.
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
    // The probe on b was added first, so it is found first although object a is older. Within a's
    // tree the hierarchy decides instead: pa precedes pa1, though pa1 was added earlier.
    EXPECT_EQ(scene().findFirst<Probe>(), pb);
    EXPECT_EQ(scene().count<Probe>(), 3);
    EXPECT_EQ(a->getComponentsInChildren<Probe>(), (std::vector<Probe*>{pa, pa1}));
    a1->setActive(false);
    EXPECT_EQ(a->getComponentsInChildren<Probe>(), (std::vector<Probe*>{pa}));
    EXPECT_EQ(a->getComponentsInChildren<Probe>(true), (std::vector<Probe*>{pa, pa1}));
    b->setActive(false);
    EXPECT_EQ(scene().findFirst<Probe>(), pa);
    // With a1 and b both inactive, only the probe on a is left to count.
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
    // World (12, 5) is (2, 0) from the parent. Turned back by 90 degrees that is (0, -2), and
    // divided by the scale of 2 it gives the local (0, -1).
    EXPECT_NEAR(keepWorld->position().x, 12, 1e-4);
    EXPECT_NEAR(keepWorld->position().y, 5, 1e-4);
    EXPECT_NEAR(keepWorld->localPosition().x, 0, 1e-4);
    EXPECT_NEAR(keepWorld->localPosition().y, -1, 1e-4);
    EXPECT_NEAR(keepWorld->rotation(), 0, 1e-4);

    SceneObject* keepLocal = scene().createObject("l");
    keepLocal->setLocalPosition({1, 0, 0});
    keepLocal->setParent(parent, false);
    EXPECT_EQ(keepLocal->localPosition(), (Vec3{1, 0, 0}));
    // The other way round, local (1, 0) is scaled to (2, 0), turned to (0, 2) and moved by (10,
    // 5), giving world (10, 7). With the parent at the origin it becomes (0, 2).
    EXPECT_NEAR(keepLocal->position().x, 10, 1e-4);
    EXPECT_NEAR(keepLocal->position().y, 7, 1e-4);

    // Moving the parent moves the child's world placement.
    const auto before = keepLocal->placementVersion();
    parent->setPosition({0, 0, 0});
    EXPECT_NE(keepLocal->placementVersion(), before);
    EXPECT_NEAR(keepLocal->position().y, 2, 1e-4);
}

// A part whose on-destroy does more work in the scene.
class Leaver : public engine::Component {
public:
    std::function<void(Leaver&)> onLeave;
    void onDestroy() override {
        // Calling an empty std::function throws, so a Leaver without a callback must be skipped
        // here.
        if (onLeave) onLeave(*this);
    }
};

// Whatever on-destroy makes while its tree goes is torn down with it, so the scene
// never lists a component whose object has been freed (the frame loop would call it).
TEST_F(LifecycleTest, PartsMadeByOnDestroyGoWithTheScene) {
    struct Case {
        const char* name;
        bool atShutdown; // the whole scene (else one destroyed object, at the end of a frame)
        std::function<void(engine::Scene&, SceneObject& earlier, Leaver&, Journal&)> leave;
        bool wakes; // made on an object still active, the part wakes before it goes
    };
    const Case cases[] = {
        {"a new object", true,
         [](engine::Scene& s, SceneObject&, Leaver&, Journal& j) {
             s.createObject("new")->addComponent<Probe>(&j, "n");
         },
         true},
        {"a child of the dying object", true,
         [](engine::Scene& s, SceneObject&, Leaver& l, Journal& j) {
             s.createObject("child", &l.object())->addComponent<Probe>(&j, "n");
         },
         true},
        {"a part of an object already torn down", true,
         [](engine::Scene&, SceneObject& earlier, Leaver&, Journal& j) { earlier.addComponent<Probe>(&j, "n"); },
         false},
        {"a child of an object destroyed in play", false,
         [](engine::Scene& s, SceneObject&, Leaver& l, Journal& j) {
             s.createObject("child", &l.object())->addComponent<Probe>(&j, "n");
         },
         true},
        {"a part of a child already torn down in play", false,
         [](engine::Scene&, SceneObject&, Leaver& l, Journal& j) { l.object().child(0)->addComponent<Probe>(&j, "n"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine e;
        Journal j;
        engine::Scene& s = e.scene();
        // Created before the dying object, so that at shutdown it has already been torn down when
        // the Leaver's callback runs. The third case depends on this order.
        SceneObject* earlier = s.createObject("earlier");
        SceneObject* dying = s.createObject("dying");
        // This is child(0) in the last case. Children go before their parent's on-destroy, so by
        // then it too is torn down.
        s.createObject("kid", dying);
        auto* leaver = dying->addComponent<Leaver>();
        leaver->onLeave = [&](Leaver& l) { c.leave(s, *earlier, l, j); };
        e.runFrame(kFrame30);
        if (c.atShutdown) {
            s.destroyAll();
            EXPECT_TRUE(s.roots().empty());
        } else {
            s.destroy(dying);
            e.runFrame(kFrame30);
            // Only the "earlier" object is left; the destroyed one took the child made during its
            // teardown along.
            ASSERT_EQ(s.roots().size(), 1u);
        }
        EXPECT_TRUE(s.components().empty());
        EXPECT_EQ(j, (c.wakes ? Journal{"n:awake", "n:enable", "n:disable", "n:destroy"} : Journal{}));
        // Another frame and the shutdown find nothing freed in the scene's lists.
        e.runFrame(kFrame30);
        // The journal is declared after the engine and so dies before it. Emptying the scene here
        // leaves no probe that could still write to it.
        s.destroyAll();
    }
}

// A dormant scene (the templates of a resource store) is freed tree by tree: nothing
// in it runs, nothing stays listed and references into it read as gone.
TEST_F(LifecycleTest, TakingDownADormantSceneRunsNothingAndLeavesNothingListed) {
    engine::Scene dormant(engine, true);
    std::vector<engine::Ref<SceneObject>> objects;
    std::vector<engine::Ref<Probe>> parts;
    for (const char* name : {"a", "b"}) {
        SceneObject* root = dormant.createObject(name);
        SceneObject* kid = dormant.createObject("kid", root);
        for (SceneObject* o : {root, kid}) {
            objects.push_back(o->ref());
            parts.push_back(o->addComponent<Probe>(&journal, name)->ref<Probe>());
        }
    }
    // The lists are filled as a, its kid, b, its kid, so index 2 is the root of the second tree.
    // destroyAll must cope with a tree that is already marked for destruction.
    dormant.destroy(objects[2].get()); // one tree already on its way out
    dormant.destroyAll();
    EXPECT_TRUE(dormant.roots().empty());
    EXPECT_TRUE(dormant.components().empty());
    EXPECT_TRUE(journal.empty());
    for (const auto& o : objects) EXPECT_FALSE(o);
    for (const auto& p : parts) EXPECT_FALSE(p);
}

} // namespace
