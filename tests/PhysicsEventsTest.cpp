// Trigger and collision events: who hears them, when, in which order, and what
// deactivating an object does to the contacts it had.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/physics/PolygonCollider.h"
#include "support/PhysicsReplica.h"

namespace {

using engine::BoxCollider;
using engine::CircleCollider;
using engine::ContactEvent;
using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec2;
using testsupport::ContactRecorder;
using testsupport::kStepFrame;

class PhysicsEventsTest : public testsupport::PhysicsTest {
protected:
    ContactRecorder* record(SceneObject* o) { return o->addComponent<ContactRecorder>(&journal); }
    std::vector<std::string> entriesOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : journal) {
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
};

// A box lands on the ground. Its collider sits on the body's own object or on a
// child of it (a part of a larger piece): the child and the body's object both hear.
struct RoutingCase {
    const char* name;
    bool colliderOnChild;
    std::vector<std::string> expected;
};
void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class EventRouting : public PhysicsEventsTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(EventRouting, ReachesTheCollidersObjectAndTheBodysObject) {
    const RoutingCase& c = GetParam();
    SceneObject* ground = wall("Ground", {0, 0}, {10, 1});
    ground->setTag("Floor");
    SceneObject* box = object("Box", {0, 2});
    box->setTag("Player");
    auto* rb = box->addComponent<Rigidbody>();
    SceneObject* shapeHolder = c.colliderOnChild ? object("Part", {0, 2}, box) : box;
    auto* collider = shapeHolder->addComponent<BoxCollider>(Vec2{1, 1});
    ContactRecorder* boxRec = record(box);
    if (c.colliderOnChild) record(shapeHolder);
    ContactRecorder* groundRec = record(ground);

    steps(60);

    EXPECT_EQ(journal, c.expected);
    ASSERT_EQ(groundRec->events.size(), 1u);
    const ContactEvent& g = groundRec->events.front();
    EXPECT_EQ(g.otherCollider.get(), collider);
    EXPECT_EQ(g.otherObject.get(), shapeHolder);
    EXPECT_EQ(g.otherBody.get(), rb);
    EXPECT_EQ(g.otherTag, shapeHolder->tag());
    EXPECT_FALSE(g.isTrigger);
    // The normal points from the other side toward the side that hears it.
    EXPECT_NEAR(g.normal.y, -1.0f, 1e-4f);
    EXPECT_GT(g.relativeVelocity.y, 1.0f);

    ASSERT_EQ(boxRec->events.size(), 1u);
    const ContactEvent& b = boxRec->events.front();
    EXPECT_EQ(b.collider.get(), collider);
    EXPECT_EQ(b.otherObject.get(), ground);
    EXPECT_EQ(b.otherBody.get(), nullptr); // scenery has no body
    EXPECT_TRUE(b.compareTag("Floor"));
    EXPECT_NEAR(b.normal.y, 1.0f, 1e-4f);
    EXPECT_LT(b.relativeVelocity.y, -1.0f);
    EXPECT_NEAR(b.point.y, 0.5f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, EventRouting,
    // The ground, made first, is the contact's first side.
    ::testing::Values(RoutingCase{"SameObject", false, {"Ground:collision-enter:Box", "Box:collision-enter:Ground"}},
                      RoutingCase{"ChildOfTheBody",
                                  true,
                                  {"Ground:collision-enter:Part", "Part:collision-enter:Ground",
                                   "Box:collision-enter:Ground"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Handlers run after the step: the step is counted, poses are written back, and
// what a handler does to the world takes effect at once (inside the
// simulation's own callbacks the world refuses to change).
TEST_F(PhysicsEventsTest, HandlersRunAfterTheStepAndMayChangeTheWorld) {
    wall("Ground", {0, 0}, {10, 1});
    SceneObject* box = ball("Ball", {0, 2});
    SceneObject* bystander = ball("Bystander", {5, 5});
    body(bystander).setGravityScale(0);
    ContactRecorder* rec = record(box);
    std::uint64_t stepsAtHandler = 0;
    Vec2 objectAtHandler, bodyAtHandler;
    std::size_t bodiesBefore = 0, bodiesAfter = 0;
    rec->onEvent = [&](const std::string&, const ContactEvent&) {
        stepsAtHandler = physics.stepCount();
        objectAtHandler = box->position().xy();
        bodyAtHandler = body(box).position();
        bodiesBefore = physics.bodyCount();
        bystander->setActive(false);
        ball("Newcomer", {-5, 5});
        box->setPosition({3, 3, 0});
        bodiesAfter = physics.bodyCount();
    };

    std::uint64_t stepsBefore = 0;
    while (rec->events.empty() && physics.stepCount() < 200) {
        stepsBefore = physics.stepCount();
        steps(1);
    }
    ASSERT_EQ(rec->events.size(), 1u);
    EXPECT_EQ(stepsAtHandler, stepsBefore + 1);
    EXPECT_EQ(objectAtHandler, bodyAtHandler);
    EXPECT_EQ(bodiesAfter, bodiesBefore); // one body gone, one made
    EXPECT_FALSE(body(bystander).simulated());
    EXPECT_TRUE(body(scene().findObject("Newcomer")).simulated());
    physics.syncTransforms();
    EXPECT_EQ(body(box).position(), Vec2(3, 3));
}

// Several contacts begin in one step; they are heard in the simulation's own
// order, side A then side B, as the same bodies report them without the engine.
TEST_F(PhysicsEventsTest, DeliversInTheOrderTheSimulationReports) {
    wall("Ground", {0, 0}, {20, 1});
    wall("Zone", {0, 1.2f}, {20, 0.6f}, true);
    for (int i = 0; i < 6; ++i)
        ball("Ball" + std::to_string(i), {-6.0f + 2.2f * static_cast<float>(i), 3.0f + (i % 2 ? 0.0f : 0.004f)});
    std::vector<std::pair<const engine::Collider*, const engine::Collider*>> heard;
    for (const auto& root : scene().roots()) {
        ContactRecorder* rec = record(root.get());
        rec->onEvent = [&heard](const std::string&, const ContactEvent& e) {
            heard.emplace_back(e.collider.get(), e.otherCollider.get());
        };
    }
    engine::PhysicsReplica bare(physics);

    std::vector<std::pair<const engine::Collider*, const engine::Collider*>> expected;
    for (int i = 0; i < 120; ++i) {
        bare.step(engine::Time::fixedDeltaTime());
        steps(1);
    }
    for (const auto& r : bare.reports()) {
        expected.emplace_back(r.a, r.b);
        expected.emplace_back(r.b, r.a);
    }
    EXPECT_GE(bare.reports().size(), 12u); // six balls, each into the zone and onto the ground
    EXPECT_EQ(heard, expected);
}

// Ways an object's collider goes away while it rests on the ground inside a zone.
struct LeaveCase {
    const char* name;
    bool colliderOnChild;
    std::function<void(SceneObject* ball, SceneObject* part)> leave;
    bool gone = false; // by the time the exits are heard, the leaver reads as null
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingContacts : public PhysicsEventsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingContacts, TheOtherSidesGetTheirExitsAfterTheCallAndTheLeaverNone) {
    const LeaveCase& c = GetParam();
    SceneObject* ground = wall("Ground", {0, 0}, {10, 1});
    SceneObject* zone = wall("Zone", {0, 1}, {4, 2}, true);
    SceneObject* egg = object("Egg", {0, 0.75f});
    egg->addComponent<Rigidbody>();
    SceneObject* part = c.colliderOnChild ? object("Part", {0, 0.75f}, egg) : egg;
    part->addComponent<CircleCollider>(0.25f);
    record(ground);
    record(zone);
    record(egg);
    steps(10);
    const std::string partName = part->name(); // a destroyed part is gone below
    ASSERT_EQ(count("Zone:trigger-enter:" + partName), 1);
    ASSERT_EQ(count("Ground:collision-enter:" + partName), 1);
    journal.clear();

    auto* actor = scene().createObject("Actor")->addComponent<testsupport::Probe>(&journal, "actor");
    actor->recordUpdates = false;
    steps(1); // the probe starts
    journal.clear();
    actor->onUpdate = [&] {
        c.leave(egg, part);
        journal.push_back("left");
        actor->onUpdate = nullptr;
    };
    steps(1);

    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "left");
    std::vector<std::string> exits(journal.begin() + 1, journal.end());
    std::sort(exits.begin(), exits.end());
    const std::string leaver = c.gone ? "?" : partName;
    EXPECT_EQ(exits, (std::vector<std::string>{"Ground:collision-exit:" + leaver, "Zone:trigger-exit:" + leaver}));
    steps(5);
    EXPECT_EQ(journal.size(), 3u); // nothing more, and nothing to the one that left
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingContacts,
    ::testing::Values(
        LeaveCase{"DeactivateOwnObject", false, [](SceneObject* e, SceneObject*) { e->setActive(false); }},
        LeaveCase{"DeactivateTheBodysObject", true, [](SceneObject* e, SceneObject*) { e->setActive(false); }},
        LeaveCase{"DeactivateThePart", true, [](SceneObject*, SceneObject* p) { p->setActive(false); }},
        LeaveCase{"DisableTheCollider", false,
                  [](SceneObject* e, SceneObject*) { e->getComponent<CircleCollider>()->setEnabled(false); }},
        LeaveCase{"Destroy", false, [](SceneObject* e, SceneObject*) { e->scene().destroy(e); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler that deactivates its own object: the zone hears its enter, then the
// exit, which waits until the handler has returned.
TEST_F(PhysicsEventsTest, ExitOfADeactivationInAHandlerComesAfterTheHandler) {
    // Made first, the egg is the first side of the contact: it hears first.
    SceneObject* egg = object("Egg", {0, 1.0f});
    egg->addComponent<Rigidbody>();
    egg->addComponent<BoxCollider>(Vec2{0.5f, 0.5f});
    SceneObject* zone = wall("Zone", {0, 0}, {4, 1}, true);
    record(zone);
    ContactRecorder* rec = record(egg);
    rec->onEvent = [&](const std::string&, const ContactEvent&) {
        egg->setActive(false);
        journal.push_back("handler done");
    };
    steps(30);
    EXPECT_EQ(journal, (std::vector<std::string>{"Egg:trigger-enter:Zone", "handler done", "Zone:trigger-enter:Egg",
                                                 "Zone:trigger-exit:Egg"}));

    // Back on inside the zone: it enters again.
    journal.clear();
    rec->onEvent = nullptr;
    egg->setActive(true);
    steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Egg:trigger-enter:Zone", "Zone:trigger-enter:Egg"}));
}

// An egg falls into two hazard zones in the same step. Its handler deactivates
// the egg on the first one; the second entry of that step still reaches it.
struct HazardCase {
    const char* name;
    bool handlerOnPart; // the handler sits on a part and deactivates the egg's root
};
void PrintTo(const HazardCase& c, std::ostream* os) { *os << c.name; }

class TwoHazards : public PhysicsEventsTest, public ::testing::WithParamInterface<HazardCase> {};

TEST_P(TwoHazards, BothEntriesCount) {
    for (const char* name : {"HazardA", "HazardB"}) {
        SceneObject* z = wall(name, {0, 0}, {4, 1}, true);
        z->setTag("Respawn");
        record(z);
    }
    SceneObject* egg = object("Egg", {0, 1.0f});
    egg->addComponent<Rigidbody>();
    SceneObject* part = GetParam().handlerOnPart ? object("Middle", {0, 1.0f}, egg) : egg;
    part->addComponent<CircleCollider>(0.25f);
    ContactRecorder* rec = record(part);
    int cracks = 0;
    rec->onEvent = [&](const std::string& kind, const ContactEvent& e) {
        if (kind != "trigger-enter" || !e.compareTag("Respawn")) return;
        ++cracks;
        egg->setActive(false);
    };
    steps(30);

    EXPECT_EQ(cracks, 2);
    for (const char* name : {"HazardA", "HazardB"}) {
        EXPECT_EQ(entriesOf(name), (std::vector<std::string>{std::string(name) + ":trigger-enter:" + part->name(),
                                                             std::string(name) + ":trigger-exit:" + part->name()}));
    }
    EXPECT_EQ(count(part->name() + ":trigger-exit:HazardA") + count(part->name() + ":trigger-exit:HazardB"), 0);
}

INSTANTIATE_TEST_SUITE_P(Holders, TwoHazards,
                         ::testing::Values(HazardCase{"HandlerOnTheBody", false}, HazardCase{"HandlerOnAPart", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shape of several pieces touches another shape once, not once per piece.
TEST_F(PhysicsEventsTest, AShapeOfSeveralPiecesEntersOnce) {
    SceneObject* zone = wall("Zone", {0, 0}, {6, 1}, true);
    SceneObject* hook = object("Hook", {0, 1.2f});
    hook->addComponent<Rigidbody>();
    // A concave outline: split into pieces that all enter the zone.
    hook->addComponent<engine::PolygonCollider>(std::vector<Vec2>{
        {-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0.6f, 0.5f}, {0.6f, -0.1f}, {-0.6f, -0.1f}, {-0.6f, 0.5f}, {-1, 0.5f}});
    ASSERT_GT(hook->getComponent<engine::PolygonCollider>()->pieces().size(), 1u);
    record(zone);
    steps(60);
    EXPECT_EQ(entriesOf("Zone"), (std::vector<std::string>{"Zone:trigger-enter:Hook", "Zone:trigger-exit:Hook"}));
}

// A handler that throws ends only its own call.
TEST_F(PhysicsEventsTest, AThrowingHandlerDoesNotStopTheOthers) {
    engine::LogCapture logs;
    SceneObject* zone = wall("Zone", {0, 0}, {4, 1}, true);
    SceneObject* egg = ball("Egg", {0, 1.0f});
    ContactRecorder* first = record(egg);
    first->onEvent = [](const std::string&, const ContactEvent&) { throw std::runtime_error("cracked badly"); };
    record(egg);
    record(zone);
    steps(30);
    EXPECT_EQ(count("Egg:trigger-enter:Zone"), 2);
    EXPECT_EQ(count("Zone:trigger-enter:Egg"), 1);
    EXPECT_TRUE(logs.contains("trigger enter failed: cracked badly"));
}

} // namespace
