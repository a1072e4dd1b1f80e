// Copying templates: an independent tree whose references point into the copy,
// woken whole before anything is enabled, while the template itself never runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TemplateFixtures.h"
#include "platform/assets/Template.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Template;
using engine::Vec3;
using testsupport::FixtureLight;

// A static inside a function exists from its first use, whatever the order in which the globals
// are set up. All tests share it, so SetUp clears it.
std::vector<std::string>& copyJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// Notes its lifecycle as "name:step", with the field it was given.
class CopyProbe : public engine::Component {
public:
    std::string label;
    // Read in awake, so the journal shows whether the reference and the partner's own label were
    // already in place at that moment.
    Ref<CopyProbe> partner;
    void awake() override {
        copyJournal().push_back(label + ":awake" + (partner ? " partner " + partner->label : std::string()));
    }
    void onEnable() override { copyJournal().push_back(label + ":enable"); }
    void start() override { copyJournal().push_back(label + ":start"); }
};

// Deliberately never registered: a copy is made through the registry, so this component has to be
// left out and reported.
class Unlisted : public engine::Component {};

// Holds references of every shape, to things inside and outside the copied tree.
class CopyHolder : public engine::Component {
public:
    Ref<SceneObject> object;
    Ref<engine::Component> component;
    std::vector<Ref<SceneObject>> objects;
    nlohmann::json data;
};

// The constant exists to run the registration before main. A field not named here would be unknown
// to the copying.
const bool probeRegistered = engine::ComponentRegistry::define<CopyProbe>("CopyProbe")
                                 .field("label", &CopyProbe::label)
                                 .field("partner", &CopyProbe::partner);
const bool holderRegistered = engine::ComponentRegistry::define<CopyHolder>("CopyHolder")
                                  .field("object", &CopyHolder::object)
                                  .field("component", &CopyHolder::component)
                                  .field("objects", &CopyHolder::objects)
                                  .field("data", &CopyHolder::data);

class TemplateCopyTest : public testsupport::TemplateFixtureTest {
protected:
    // The base SetUp makes the store current and has to come first. A failed assertion in SetUp
    // keeps the test body from running, so the tests can use lamp without checking it.
    void SetUp() override {
        TemplateFixtureTest::SetUp();
        copyJournal().clear();
        lamp = store->findTemplate("Prefabs/Lamp");
        ASSERT_NE(lamp, nullptr);
    }
    Template* lamp = nullptr;
};

TEST_F(TemplateCopyTest, ReferencesInsideTheTemplatePointIntoTheCopy) {
    // Called without a parent, so the copy becomes a root of the game's scene and not of the
    // store's template scene.
    SceneObject* copy = lamp->instantiate();
    SceneObject* bulb = copy->find("Bulb");
    SceneObject* sw = copy->find("Bulb/Switch");
    ASSERT_NE(bulb, nullptr);
    ASSERT_NE(sw, nullptr);
    auto* top = copy->getComponent<FixtureLight>();
    auto* bulbLight = bulb->getComponent<FixtureLight>();
    auto* switchLight = sw->getComponent<FixtureLight>();

    EXPECT_EQ(top->bulb.get(), bulb);
    // A component reference must lead to the component on the copied switch, not merely to some
    // light of the same level.
    EXPECT_EQ(top->switch_.get(), switchLight);
    EXPECT_EQ(bulbLight->bulb.get(), copy) << "a reference to the root points at the copy's root";
    EXPECT_EQ(top->level, 3);
    EXPECT_EQ(switchLight->level, 2);

    // Names, tags, flags and placement come along.
    EXPECT_EQ(copy->name(), "Lamp");
    EXPECT_EQ(copy->tag(), "Pan");
    // The object's own flag and the component's enabled flag are separate, and both must survive
    // the copy.
    EXPECT_FALSE(sw->activeSelf());
    EXPECT_FALSE(switchLight->enabled());
    EXPECT_EQ(bulb->localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(&copy->scene(), &engine.scene());
}

TEST_F(TemplateCopyTest, TheCopyIsIndependentOfItsTemplateAndOfOtherCopies) {
    SceneObject* first = lamp->instantiate();
    SceneObject* second = lamp->instantiate();
    SceneObject& original = lamp->root();

    // One change of each sort, to a field, an active flag and a name, so that anything shared
    // between the copies or with the template would show.
    first->getComponent<FixtureLight>()->level = 99;
    first->find("Bulb/Switch")->setActive(true);
    first->find("Bulb")->setName("Broken bulb");
    EXPECT_EQ(second->getComponent<FixtureLight>()->level, 3);
    EXPECT_EQ(original.getComponent<FixtureLight>()->level, 3);
    EXPECT_NE(original.find("Bulb"), nullptr);
    EXPECT_FALSE(original.find("Bulb/Switch")->activeSelf());
    EXPECT_EQ(second->getComponent<FixtureLight>()->bulb.get(), second->find("Bulb"));

    // The frame after the destroy lets it take effect before the references of the survivors are
    // checked. A reference that still led into the first copy would now be empty.
    scene().destroy(first);
    runFrames(1);
    EXPECT_NE(second->getComponent<FixtureLight>()->bulb.get(), nullptr);
    EXPECT_EQ(original.getComponent<FixtureLight>()->bulb.get(), original.find("Bulb"));
    // Later copies are still made from the untouched template.
    SceneObject* third = lamp->instantiate();
    EXPECT_EQ(third->getComponent<FixtureLight>()->level, 3);
}

TEST_F(TemplateCopyTest, TheTemplateNeverRunsWhileItsCopiesDo) {
    SceneObject* copy = lamp->instantiate();
    runFrames(5);
    SceneObject& original = lamp->root();
    for (SceneObject* o : {&original, original.find("Bulb")}) {
        const auto* light = o->getComponent<FixtureLight>();
        // The counters only ever go up, so a sum of zero proves that each of the four is zero.
        EXPECT_EQ(light->awakes + light->enables + light->starts + light->updates, 0) << o->name();
    }
    const auto* live = copy->getComponent<FixtureLight>();
    EXPECT_EQ(live->awakes, 1);
    EXPECT_EQ(live->starts, 1);
    // Five frames give five updates: the first frame both starts the component and updates it.
    EXPECT_EQ(live->updates, 5);
    // Searches of the game's scene never see template components.
    EXPECT_EQ(scene().count<FixtureLight>(), 2); // the copy's root and bulb; the switch is inactive
    EXPECT_EQ(scene().findFirst<FixtureLight>(), live);
}

TEST_F(TemplateCopyTest, ACopyWakesWholeBeforeAnythingIsEnabledParentsFirst) {
    // Built straight in the store's template scene, without a file, so the test can choose labels
    // and references itself.
    SceneObject& t = *store->templateScene().createObject("Pair");
    auto* a = t.addComponent<CopyProbe>();
    SceneObject& child = *store->templateScene().createObject("Child", &t);
    auto* b = child.addComponent<CopyProbe>();
    SceneObject& off = *store->templateScene().createObject("Off", &t);
    // Switched off in the template, so the copy of this object must stay asleep until something
    // activates it.
    off.setActive(false);
    auto* c = off.addComponent<CopyProbe>();
    a->label = "parent";
    b->label = "child";
    c->label = "off";
    // shared_from_this gives a pointer to the base class, hence the cast. The two refer to each
    // other, so whichever wakes first reads the label of a partner that has not woken yet.
    a->partner = Ref<CopyProbe>(std::static_pointer_cast<CopyProbe>(b->shared_from_this()));
    b->partner = Ref<CopyProbe>(std::static_pointer_cast<CopyProbe>(a->shared_from_this()));
    EXPECT_TRUE(copyJournal().empty()) << "objects made in the template scene never wake";

    SceneObject* copy = Template::copy(t);
    // Fields (references included) are in place when the copy wakes.
    const std::vector<std::string> woken = {"parent:awake partner child", "child:awake partner parent", "parent:enable",
                                            "child:enable"};
    EXPECT_EQ(copyJournal(), woken);
    copyJournal().clear();
    copy->find("Off")->setActive(true);
    // Activation wakes and enables at once, inside setActive, without waiting for a frame.
    EXPECT_EQ(copyJournal(), (std::vector<std::string>{"off:awake", "off:enable"}));
}

TEST_F(TemplateCopyTest, ReferencesOutsideTheCopiedTreeStayAndLeftOutComponentsAreCleared) {
    SceneObject* world = scene().createObject("World");
    SceneObject* tree = scene().createObject("Tree");
    SceneObject* leaf = scene().createObject("Leaf", tree);
    auto* unlisted = leaf->addComponent<Unlisted>();
    auto* holder = tree->addComponent<CopyHolder>();
    holder->object = world->ref();
    // This target lies inside the tree but will not be copied. Keeping the old reference would tie
    // the copy to the original, so it has to end up empty, unlike the reference to World.
    holder->component = Ref<engine::Component>(unlisted->shared_from_this());
    // One entry inside the tree, one outside and one empty: the copy must keep all three places,
    // so that indices still match.
    holder->objects = {leaf->ref(), world->ref(), {}};
    // The "ref" in here looks like a reference but sits in raw JSON, so it must be copied as plain
    // data and not be pointed at the copied Leaf.
    holder->data = nlohmann::json::parse(R"({"states": [{"name": "Idle", "ref": "Leaf"}]})");

    engine::LogCapture log;
    SceneObject* copy = Template::copy(*tree);
    auto* copied = copy->getComponent<CopyHolder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->object.get(), world);
    EXPECT_EQ(copied->component.get(), nullptr) << "the Unlisted component was not copied";
    EXPECT_EQ(copy->find("Leaf")->getComponent<Unlisted>(), nullptr);
    ASSERT_EQ(copied->objects.size(), 3u);
    EXPECT_EQ(copied->objects[0].get(), copy->find("Leaf"));
    EXPECT_EQ(copied->objects[1].get(), world);
    EXPECT_EQ(copied->objects[2].get(), nullptr);
    EXPECT_EQ(copied->data, holder->data);
    // One report for the component left out, and none for the reference cleared because of it.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Error);
    // The message is matched in two pieces because the text between the opening bracket and
    // "Unlisted)" is left unchecked.
    EXPECT_NE(log.lines()[0].text.find("Copy of Tree: the component /Tree/Leaf ("), std::string::npos)
        << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("Unlisted) is not a registered component type and was left out"),
              std::string::npos)
        << log.lines()[0].text;
}

TEST_F(TemplateCopyTest, PlacementIsLocalOrKeepsTheWorldPlacementAsAsked) {
    SceneObject* parent = scene().createObject("Parent");
    // The parent is moved, turned and scaled, so keeping local values and keeping world values
    // give different results in each of them.
    parent->setPosition({10, 0, 0});
    parent->setRotation(90);
    parent->setLocalScale({2, 2, 2});

    SceneObject* local = lamp->instantiate(parent, true);
    EXPECT_EQ(local->parent(), parent);
    // With true, the template's own numbers are taken over as local values and the parent's
    // placement acts on top of them.
    EXPECT_EQ(local->localPosition(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(local->localRotation(), 30);

    SceneObject* world = lamp->instantiate(parent, false);
    EXPECT_EQ(world->parent(), parent);
    EXPECT_NEAR(world->position().x, 1, 1e-4);
    EXPECT_NEAR(world->position().y, 2, 1e-4);
    EXPECT_NEAR(world->rotation(), 30, 1e-4);
    // A world scale of 0.5 kept under a parent scaled by 2 means that the local scale became 0.25.
    EXPECT_NEAR(world->lossyScale().x, 0.5, 1e-5);
}

TEST_F(TemplateCopyTest, AssetFieldsAreCopiedAndTemplateAssetsResolveInTheCurrentStore) {
    Template* shade = store->findTemplate("Prefabs/Parts/Shade");
    ASSERT_NE(shade, nullptr);
    SceneObject* copy = shade->instantiate();
    const auto* light = copy->getComponent<FixtureLight>();
    EXPECT_EQ(light->sprite.path, "Sprites/shade");
    EXPECT_EQ(light->clip.path, "Audio/SFX/click");
    // The field stores a path and looks it up through the current store, which returns the same
    // template object that SetUp found.
    EXPECT_EQ(light->spawn.get(), lamp);
    // The store itself is still alive here; without a current one there is nowhere to look the
    // path up. TearDown clears it as well, so it need not be set back.
    engine::ResourceStore::setCurrent(nullptr);
    EXPECT_EQ(light->spawn.get(), nullptr);
}

} // namespace
