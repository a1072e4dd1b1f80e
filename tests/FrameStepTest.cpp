#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"

using namespace testsupport;
using engine::Component;
using engine::SceneObject;
using Journal = std::vector<std::string>;

namespace {

// Classes for the frame steps a class is known to have.
class LateOnly : public Component {
    void lateUpdate() override {}
};
class FixedOnly : public Component {
public:
    void fixedUpdate() override {}
};
class ProbeKind : public Probe {
public:
    ProbeKind() : Probe(nullptr, "") {}
};

TEST(FrameStepsTest, AClassHasTheStepsItOrABaseOverrides) {
    EXPECT_EQ(Component::frameStepsOf<Host>(), 0);
    EXPECT_EQ(Component::frameStepsOf<LateOnly>(), Component::LateUpdate); // a private override counts
    EXPECT_EQ(Component::frameStepsOf<FixedOnly>(), Component::FixedUpdate);
    EXPECT_EQ(Component::frameStepsOf<ProbeKind>(), Component::AllFrameSteps); // from its base
}

// Three probes on objects a, b and c (made in that order), started. A row changes
// the scene between frames (`before`), then during the update of one probe
// (`during`, in frame 1), and lists what the probes record in frames 1 and 2 ("|"
// between them): the frame loop's lists of components must follow every change,
// with a component that becomes live during a pass taking its turn in it only if
// it comes after the one being updated.
class FrameStepListTest;
struct ListCase {
    const char* name;
    int actor; // whose update in frame 1 runs `during`
    std::function<void(FrameStepListTest&)> before;
    std::function<void(FrameStepListTest&)> during;
    Journal expected;
};

void PrintTo(const ListCase& row, std::ostream* out) { *out << row.name; }

class FrameStepListTest : public EngineTest, public ::testing::WithParamInterface<ListCase> {
public:
    using EngineTest::journal;
    using EngineTest::scene;
    SceneObject* objects[3] = {};
    Probe* probes[3] = {};
    std::shared_ptr<Component> keep; // keeps a destroyed probe readable

protected:
    void SetUp() override {
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            objects[i] = scene().createObject(names[i]);
            probes[i] = objects[i]->addComponent<Probe>(&journal, names[i]);
            objects[i]->addComponent<Host>(); // has no frame step: never in a list
        }
        runFrames(1, 0);
        journal.clear();
    }
};

const std::vector<ListCase>& listCases() {
    static const std::vector<ListCase> cases = {
        {"AddedDuringAPass",
         0,
         nullptr,
         [](FrameStepListTest& t) { t.objects[1]->addComponent<Probe>(&t.journal, "n"); },
         {"a:update", "n:awake", "n:enable", "b:update", "c:update", "a:late", "b:late", "c:late", "|", "n:start",
          "a:update", "b:update", "c:update", "n:update", "a:late", "b:late", "c:late", "n:late"}},
        {"DestroyedDuringAPass",
         0,
         [](FrameStepListTest& t) { t.keep = t.probes[1]->shared_from_this(); },
         [](FrameStepListTest& t) { t.scene().destroy(t.probes[1]); },
         {"a:update", "b:update", "c:update", "a:late", "b:late", "c:late", "b:disable", "b:destroy", "|", "a:update",
          "c:update", "a:late", "c:late"}},
        {"DisabledDuringAPass",
         0,
         nullptr,
         [](FrameStepListTest& t) { t.probes[1]->setEnabled(false); },
         {"a:update", "b:disable", "c:update", "a:late", "c:late", "|", "a:update", "c:update", "a:late", "c:late"}},
        {"ObjectDeactivatedDuringAPass",
         0,
         nullptr,
         [](FrameStepListTest& t) { t.objects[1]->setActive(false); },
         {"a:update", "b:disable", "c:update", "a:late", "c:late", "|", "a:update", "c:update", "a:late", "c:late"}},
        {"ObjectReactivatedDuringAPass",
         0,
         [](FrameStepListTest& t) { t.objects[1]->setActive(false); },
         [](FrameStepListTest& t) { t.objects[1]->setActive(true); },
         {"b:disable", "a:update", "b:enable", "b:update", "c:update", "a:late", "b:late", "c:late", "|", "a:update",
          "b:update", "c:update", "a:late", "b:late", "c:late"}},
        {"EarlierObjectReactivatedDuringAPass",
         1,
         [](FrameStepListTest& t) { t.objects[0]->setActive(false); },
         [](FrameStepListTest& t) { t.objects[0]->setActive(true); },
         {"a:disable", "b:update", "a:enable", "c:update", "a:late", "b:late", "c:late", "|", "a:update", "b:update",
          "c:update", "a:late", "b:late", "c:late"}},
        {"EnabledAgainDuringAPass",
         0,
         [](FrameStepListTest& t) { t.probes[2]->setEnabled(false); },
         [](FrameStepListTest& t) { t.probes[2]->setEnabled(true); },
         {"c:disable", "a:update", "c:enable", "b:update", "c:update", "a:late", "b:late", "c:late", "|", "a:update",
          "b:update", "c:update", "a:late", "b:late", "c:late"}},
        {"EnabledWhenABatchClosesDuringAPass",
         0,
         [](FrameStepListTest& t) {
             t.scene().beginBatch();
             t.objects[2]->addComponent<Probe>(&t.journal, "n");
         },
         [](FrameStepListTest& t) { t.scene().endBatch(); },
         {"a:update", "n:awake", "n:enable", "b:update", "c:update", "a:late", "b:late", "c:late", "|", "n:start",
          "a:update", "b:update", "c:update", "n:update", "a:late", "b:late", "c:late", "n:late"}},
    };
    return cases;
}

TEST_P(FrameStepListTest, ListsFollowTheChange) {
    const ListCase& row = GetParam();
    if (row.before) row.before(*this);
    bool done = false;
    probes[row.actor]->onUpdate = [&] {
        if (!done) row.during(*this);
        done = true;
    };
    runFrames(1, 0);
    journal.push_back("|");
    runFrames(1, 0);
    EXPECT_EQ(journal, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, FrameStepListTest, ::testing::ValuesIn(listCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
