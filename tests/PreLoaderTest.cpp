// The preloader: every load waits one physics step, hands its result to the
// callback exactly once, applies the active flag only afterwards, and reports a
// path that holds nothing of the asked kind with its warning line.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "TemplateFixtures.h"
#include "foundation/PreLoader.h"
#include "foundation/QAV.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using Quillmoss::PreLoader;
using testsupport::FixtureLight;
using testsupport::Host;

// Two frames of this length make one step: the first leaves the step half filled and runs none,
// the second completes it, so a test can look at the state before and after a single step.
constexpr engine::Ticks kHalfStep = engine::kTicksPerSecond / 100; // half a physics step

// Names the loading call a case uses, so that tables and loops can pick among overloads that share
// a name.
enum class Op { Load, LoadUnderParent, LoadActive, LoadUnderParentActive, LoadRaw, LoadRawTemplate, LoadAudio };

const char* opName(Op op) {
    switch (op) {
        case Op::Load: return "Load(path, act)";
        case Op::LoadUnderParent: return "Load(path, act, parent)";
        case Op::LoadActive: return "Load(path, act, active)";
        case Op::LoadUnderParentActive: return "Load(path, act, parent, active)";
        case Op::LoadRaw: return "LoadRaw";
        case Op::LoadRawTemplate: return "LoadRaw(path, template act)";
        case Op::LoadAudio: return "LoadAudio";
    }
    return "?";
}

// What one callback received, and when.
struct Received {
    int calls = 0;
    const void* result = nullptr;
    std::uint64_t step = 0; // physics steps begun when it ran
};

class PreLoaderTest : public testsupport::TemplateFixtureTest {
protected:
    void SetUp() override {
        TemplateFixtureTest::SetUp();
        hostObject = scene().createObject("Host");
        host = hostObject->addComponent<Host>();
        parent = scene().createObject("Parent");
    }

    // The count already includes the step in progress, so a callback that runs in the first step
    // after a start sees the count read at the start plus one.
    std::uint64_t steps() const { return engine.time().physicsStepCount(); }

    // The routine of `op` on `path`, recording into `into`; `active` for the two
    // variants that take it.
    engine::Routine make(Op op, const std::string& path, Received& into, bool active = true) {
        // The routine runs after make has returned, so each callback keeps its own copy of note.
        // The Received is held by reference: it must live until the routine has ended or been
        // dropped.
        auto note = [this, &into](const void* result) {
            ++into.calls;
            into.result = result;
            into.step = steps();
        };
        auto act = [note](SceneObject* o) { note(o); };
        // The third argument's type, parent pointer or flag, selects the Load overload. Both
        // LoadRaw calls take the same arguments but for the callback's parameter type, which alone
        // decides between the object and the template form.
        switch (op) {
            case Op::Load: return PreLoader::Load(path, act);
            case Op::LoadUnderParent: return PreLoader::Load(path, act, parent);
            case Op::LoadActive: return PreLoader::Load(path, act, active);
            case Op::LoadUnderParentActive: return PreLoader::Load(path, act, parent, active);
            case Op::LoadRaw: return PreLoader::LoadRaw(path, act);
            case Op::LoadRawTemplate: return PreLoader::LoadRaw(path, [note](engine::Template* t) { note(t); });
            case Op::LoadAudio:
                return PreLoader::LoadAudio(path, [note](const engine::AudioClipAsset* clip) { note(clip); });
        }
        return {};
    }

    // Objects in the game's scene besides the host and the parent.
    std::size_t sceneObjectsMade() {
        // Counts the parent's direct children plus the roots that are neither of the fixture's two
        // objects. A destroyed root may still be listed, so it is skipped.
        std::size_t n = parent->childCount();
        for (const auto& root : engine.scene().roots()) {
            if (root.get() != hostObject && root.get() != parent && !root->isDestroyed()) ++n;
        }
        return n;
    }

    SceneObject* hostObject = nullptr;
    Host* host = nullptr;
    SceneObject* parent = nullptr;
};

struct NotFoundCase {
    // Becomes part of the test's name, so labels must differ and hold only letters and digits.
    const char* label;
    Op op;
    const char* path;
    // False removes the current store before the load, which makes even a path that exists in the
    // fixtures fail.
    bool withStore = true;
};

const NotFoundCase kNotFound[] = {
    {"MissingLoad", Op::Load, "Prefabs/Nowhere"},
    {"MissingLoadUnderParent", Op::LoadUnderParent, "Prefabs/Nowhere"},
    {"MissingLoadActive", Op::LoadActive, "Prefabs/Nowhere"},
    {"MissingLoadUnderParentActive", Op::LoadUnderParentActive, "Prefabs/Nowhere"},
    {"MissingLoadRaw", Op::LoadRaw, "Prefabs/Nowhere"},
    {"MissingLoadAudio", Op::LoadAudio, "Audio/SFX/nowhere"},
    // A path that holds a resource of another kind counts as not found.
    {"ClipAsTemplate", Op::Load, "Audio/SFX/click"},
    {"ClipAsRawTemplate", Op::LoadRaw, "Audio/SFX/click"},
    {"MissingFoundTemplate", Op::LoadRawTemplate, "Prefabs/Nowhere"},
    {"ClipAsFoundTemplate", Op::LoadRawTemplate, "Audio/SFX/click"},
    {"FolderAsFoundTemplate", Op::LoadRawTemplate, "Prefabs/Parts"},
    {"SpriteAsTemplate", Op::LoadActive, "Sprites/shade"},
    {"TemplateAsClip", Op::LoadAudio, "Prefabs/Lamp"},
    {"FolderAsTemplate", Op::Load, "Prefabs/Parts"},
    // A broken template is reported by the store and then counts as not found.
    {"BrokenTemplate", Op::LoadUnderParentActive, "Prefabs/Broken"},
    // A path that would leave the store is never looked up.
    {"PathLeavingTheStore", Op::Load, "../templates/Prefabs/Lamp"},
    {"FoundTemplateLeavingTheStore", Op::LoadRawTemplate, "../templates/Prefabs/Lamp"},
    {"NoStore", Op::Load, "Prefabs/Lamp", false},
};

class PreLoaderNotFoundTest : public PreLoaderTest, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(PreLoaderNotFoundTest, WarnsAndHandsNullOnePhysicsStepLater) {
    const NotFoundCase& c = GetParam();
    if (!c.withStore) engine::ResourceStore::setCurrent(nullptr);
    engine::LogCapture log;
    Received got;
    got.result = &got; // anything but null, so a null hand-over shows
    engine::Routine routine = make(c.op, c.path, got);
    EXPECT_EQ(got.calls, 0) << "made, not started";

    const std::uint64_t begun = steps();
    host->startRoutine(std::move(routine));
    engine.runFrame(kHalfStep); // no physics step in this frame
    EXPECT_EQ(got.calls, 0);
    // The warning must wait for the step as well. Other lines are let through: a broken template
    // also brings the store's own report.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("may not be found"), std::string::npos) << line.text;
    engine.runFrame(kHalfStep); // one step
    ASSERT_EQ(got.calls, 1) << opName(c.op);
    EXPECT_EQ(got.result, nullptr);
    EXPECT_EQ(got.step, begun + 1);

    const std::string warning = std::string("This Path: ") + c.path + " may not be found, therefore return null";
    EXPECT_EQ(log.count(warning), 1);
    for (const auto& line : log.lines()) {
        if (line.text == warning) {
            EXPECT_EQ(line.level, engine::Log::Level::Warning);
        }
    }
    runFrames(5);
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(sceneObjectsMade(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreLoaderNotFoundTest, ::testing::ValuesIn(kNotFound),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PreLoaderTest, TheWarningFollowsTheDiagnosticSwitchButTheCallbackAlwaysRuns) {
    engine::LogCapture log;
    // The flag is static and outlives the test, so it is set back right after the frames, before
    // the checks.
    QAV::isDebugBuild = false;
    Received got;
    got.result = &got;
    host->startRoutine(make(Op::LoadActive, "Prefabs/Nowhere", got, false));
    runFrames(2);
    QAV::isDebugBuild = true;
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.result, nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(PreLoaderTest, EveryLoadHandsItsResultOnePhysicsStepAfterItStarts) {
    const Op ops[] = {Op::Load,    Op::LoadUnderParent, Op::LoadActive, Op::LoadUnderParentActive,
                      Op::LoadRaw, Op::LoadRawTemplate, Op::LoadAudio};
    // Each round uses up two half-step frames, one full step, so the next round again starts on a
    // step boundary and its first frame stays without a step.
    for (Op op : ops) {
        SCOPED_TRACE(opName(op));
        engine::LogCapture log;
        Received got;
        const std::uint64_t begun = steps();
        host->startRoutine(make(op, op == Op::LoadAudio ? "Audio/SFX/click" : "Prefabs/Lamp", got));
        engine.runFrame(kHalfStep);
        EXPECT_EQ(got.calls, 0);
        engine.runFrame(kHalfStep);
        ASSERT_EQ(got.calls, 1);
        EXPECT_NE(got.result, nullptr);
        EXPECT_EQ(got.step, begun + 1);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    }
}

struct ActiveCase {
    const char* label;
    const char* path;
    Op op;
    // The Load and LoadUnderParent rows do not pass it on; their copies keep the stored state, as
    // in StoredInactiveKept, where true here still ends inactive.
    bool requested;   // for the variants that take an active flag
    bool activeInAct; // the copy's own flag while the callback runs
    bool activeAfter; // once the routine has ended
};

// Lamp is stored active and Sleeper inactive. With a flag the copy shows its stored state in the
// callback and the requested one afterwards: Sleeper loaded with true is inactive in the callback
// and active once the routine ends.
const ActiveCase kActive[] = {
    {"StoredActiveSetInactive", "Prefabs/Lamp", Op::LoadActive, false, true, false},
    {"StoredActiveSetInactiveUnderParent", "Prefabs/Lamp", Op::LoadUnderParentActive, false, true, false},
    {"StoredInactiveSetActive", "Prefabs/Sleeper", Op::LoadActive, true, false, true},
    {"StoredInactiveSetActiveUnderParent", "Prefabs/Sleeper", Op::LoadUnderParentActive, true, false, true},
    {"StoredInactiveKept", "Prefabs/Sleeper", Op::Load, true, false, false},
    {"StoredInactiveKeptUnderParent", "Prefabs/Sleeper", Op::LoadUnderParent, true, false, false},
    {"StoredActiveKept", "Prefabs/Lamp", Op::Load, false, true, true},
};

class PreLoaderActiveTest : public PreLoaderTest, public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(PreLoaderActiveTest, TheActiveFlagIsAppliedOnlyAfterTheCallback) {
    const ActiveCase& c = GetParam();
    SceneObject* seen = nullptr;
    std::optional<bool> activeInAct;
    std::optional<int> enablesInAct;
    auto act = [&](SceneObject* o) {
        seen = o;
        activeInAct = o->activeSelf();
        // Read inside the callback, because applying the flag afterwards may enable the copy and
        // raise the count.
        enablesInAct = o->getComponent<FixtureLight>()->enables;
    };
    engine::Routine routine;
    // make does not serve here, since its callback records only the pointer while this one must
    // look into the copy during the call.
    switch (c.op) {
        case Op::Load: routine = PreLoader::Load(c.path, act); break;
        case Op::LoadUnderParent: routine = PreLoader::Load(c.path, act, parent); break;
        case Op::LoadActive: routine = PreLoader::Load(c.path, act, c.requested); break;
        case Op::LoadUnderParentActive: routine = PreLoader::Load(c.path, act, parent, c.requested); break;
        default: FAIL();
    }
    engine::RoutineHandle running = host->startRoutine(std::move(routine));
    runFrames(2);
    ASSERT_FALSE(running.running());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(*activeInAct, c.activeInAct);
    EXPECT_EQ(*enablesInAct, c.activeInAct ? 1 : 0) << "the copy is enabled exactly when it is active";
    EXPECT_EQ(seen->activeSelf(), c.activeAfter);
    EXPECT_EQ(&seen->scene(), &engine.scene()) << "copies go to the game's scene";
    // Lamp set inactive was enabled once before that and keeps 1, Sleeper set active goes from 0
    // to 1, and Sleeper left as stored stays at 0. No row enables a copy twice.
    EXPECT_EQ(seen->getComponent<FixtureLight>()->enables, (c.activeInAct || c.activeAfter) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreLoaderActiveTest, ::testing::ValuesIn(kActive),
                         [](const auto& info) { return std::string(info.param.label); });

// The load asks for activation, but the callback has already destroyed its copy when the flag
// would be applied; the routine must then end without logging or leaving an object behind.
TEST_F(PreLoaderTest, ACallbackThatDestroysTheCopyLeavesNothingToActivate) {
    engine::LogCapture log;
    SceneObject* seen = nullptr;
    host->startRoutine(PreLoader::Load(
        "Prefabs/Sleeper",
        [&](SceneObject* o) {
            seen = o;
            scene().destroy(o);
        },
        true));
    runFrames(3);
    // By now the object may have been freed, so the pointer is only compared with null and not
    // followed.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(sceneObjectsMade(), 0u);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(PreLoaderTest, UnderAParentTheTemplatePlacementIsLocalWhereverTheParentIs) {
    parent->setPosition({10, -3, 0});
    parent->setRotation(90);
    parent->setLocalScale({2, 2, 2});
    SceneObject* underParent = nullptr;
    SceneObject* atRoot = nullptr;
    host->startRoutine(PreLoader::Load(
        "Prefabs/Lamp", [&](SceneObject* o) { underParent = o; }, parent, true));
    host->startRoutine(PreLoader::Load("Prefabs/Lamp", [&](SceneObject* o) { atRoot = o; }));
    // The parent moves while the loads wait: the copy is placed where it is then.
    parent->setPosition({20, -3, 0});
    runFrames(2);
    ASSERT_NE(underParent, nullptr);
    ASSERT_NE(atRoot, nullptr);

    // The stored placement is (1, 2), 30 degrees and half scale, and it is taken over as local
    // values; the world angle is then 90 + 30 = 120.
    EXPECT_EQ(underParent->parent(), parent);
    EXPECT_EQ(underParent->localPosition(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(underParent->localRotation(), 30);
    EXPECT_EQ(underParent->localScale(), Vec3(0.5f, 0.5f, 1));
    // (1, 2) scaled by 2 and turned a quarter is (-4, 2), from (20, -3).
    EXPECT_NEAR(underParent->position().x, 16, 1e-4);
    EXPECT_NEAR(underParent->position().y, -1, 1e-4);
    EXPECT_NEAR(underParent->rotation(), 120, 1e-4);

    // Without a parent the same stored values are world values.
    EXPECT_EQ(atRoot->parent(), nullptr);
    EXPECT_EQ(atRoot->position(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(atRoot->rotation(), 30);
}

// LoadRaw gives out the root of the store's own tree, so both callers get the same pointer and
// share what either one changes.
TEST_F(PreLoaderTest, LoadRawHandsOutTheOneSharedTemplateAndCopiesNothing) {
    std::vector<SceneObject*> raw;
    host->startRoutine(PreLoader::LoadRaw("Prefabs/Lamp", [&](SceneObject* o) { raw.push_back(o); }));
    host->startRoutine(PreLoader::LoadRaw("Prefabs/Lamp", [&](SceneObject* o) { raw.push_back(o); }));
    runFrames(2);
    ASSERT_EQ(raw.size(), 2u);
    ASSERT_NE(raw[0], nullptr);
    EXPECT_EQ(raw[0], raw[1]);
    EXPECT_EQ(raw[0], &store->findTemplate("Prefabs/Lamp")->root());
    // The template's components do not run in its dormant scene, which is why awakes and updates
    // stay at 0 below while the copy's count up.
    EXPECT_TRUE(raw[0]->scene().dormant());
    EXPECT_EQ(sceneObjectsMade(), 0u);

    // Changing the template changes what later copies look like.
    raw[0]->setLocalPosition({5, 6, 0});
    // Edits reach copies made later through the shared template; both the object's placement and a
    // component's field are tried.
    raw[0]->getComponent<FixtureLight>()->level = 42;
    SceneObject* copy = nullptr;
    host->startRoutine(PreLoader::Load("Prefabs/Lamp", [&](SceneObject* o) { copy = o; }));
    runFrames(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, raw[0]);
    EXPECT_EQ(copy->localPosition(), Vec3(5, 6, 0));
    EXPECT_EQ(copy->getComponent<FixtureLight>()->level, 42);

    // The template itself never ran; its copy did.
    EXPECT_EQ(raw[0]->getComponent<FixtureLight>()->awakes, 0);
    EXPECT_EQ(raw[0]->getComponent<FixtureLight>()->updates, 0);
    EXPECT_EQ(copy->getComponent<FixtureLight>()->awakes, 1);
    EXPECT_GT(copy->getComponent<FixtureLight>()->updates, 0);
}

// The template form hands the store's template before its file is read: a caller
// holding many (the stage manager's 205) reads only those it copies, and a broken
// one is reported when it is first copied, not when it is handed over.
TEST_F(PreLoaderTest, LoadRawOfTheTemplateHandsItUnreadAndItIsReadWhenFirstCopied) {
    engine::LogCapture log;
    std::vector<engine::Template*> got;
    auto keep = [&](engine::Template* t) { got.push_back(t); };
    host->startRoutine(PreLoader::LoadRaw("Prefabs/Lamp", keep));
    host->startRoutine(PreLoader::LoadRaw("Prefabs/Broken", keep));
    host->startRoutine(PreLoader::LoadRaw("Prefabs/Lamp", keep));
    runFrames(2);
    ASSERT_EQ(got.size(), 3u);
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_EQ(got[0], got[2]);
    EXPECT_FALSE(got[0]->read());
    EXPECT_FALSE(got[1]->read());
    EXPECT_TRUE(store->templateScene().roots().empty());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;

    // The first copy reads the file and builds the tree, which root and tree then both return.
    SceneObject* lamp = got[0]->instantiate(parent, true);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->parent(), parent);
    EXPECT_EQ(lamp->getComponent<FixtureLight>()->awakes, 1);
    EXPECT_EQ(store->findTemplate("Prefabs/Lamp"), got[0]) << "one template per path, read or not";
    EXPECT_EQ(&got[0]->root(), got[0]->tree());

    // The failure is remembered: the second attempt gives null again without another log line.
    EXPECT_EQ(got[1]->instantiate(parent, true), nullptr);
    EXPECT_EQ(got[1]->instantiate(parent, true), nullptr);
    ASSERT_EQ(log.lines().size(), 1u) << "reported once, when first copied";
    EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Error);
    // The report names the resource path, the file and the place within it: components/0 is the
    // first component, followed by the rejected field.
    EXPECT_EQ(log.lines()[0].text, "Template Prefabs/Broken (" +
                                       (testsupport::templateFixtures() / "Prefabs/Broken.json").string() +
                                       ") is broken at /components/0/levle: unknown field \"levle\" of FixtureLight");
    // After the failed read the store no longer finds the path, though it handed out the template
    // before.
    EXPECT_EQ(store->findTemplate("Prefabs/Broken"), nullptr);
    EXPECT_EQ(parent->childCount(), 1u);
}

TEST_F(PreLoaderTest, LoadingTheSamePathTwiceMakesTwoIndependentCopies) {
    std::vector<SceneObject*> copies;
    for (int i = 0; i < 2; ++i) {
        host->startRoutine(PreLoader::Load("Prefabs/Lamp", [&](SceneObject* o) { copies.push_back(o); }));
    }
    runFrames(2);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_NE(copies[0], copies[1]);
    copies[0]->getComponent<FixtureLight>()->level = 7;
    // 3 is the stored level. Neither the other copy nor the template follows the change to 7, so a
    // copy does not share this component with its source.
    EXPECT_EQ(copies[1]->getComponent<FixtureLight>()->level, 3);
    EXPECT_EQ(store->findTemplate("Prefabs/Lamp")->root().getComponent<FixtureLight>()->level, 3);
}

TEST_F(PreLoaderTest, LoadAudioHandsTheClip) {
    const engine::AudioClipAsset* clip = nullptr;
    host->startRoutine(PreLoader::LoadAudio("Audio/SFX/click", [&](const engine::AudioClipAsset* c) { clip = c; }));
    runFrames(2);
    ASSERT_NE(clip, nullptr);
    // path is the store's name without an extension, file the place on disk with it.
    EXPECT_EQ(clip->path, "Audio/SFX/click");
    EXPECT_EQ(clip->file, testsupport::templateFixtures() / "Audio/SFX/click.wav");
}

// The callbacks are taken by value because the coroutine outlives the call: its frame keeps its
// own copies, while references to the caller's temporaries would dangle after the first wait. Each
// co_await finishes one load before the next begins.
engine::Routine preloadChain(PreLoader::Act onObject, PreLoader::AudioAct onClip) {
    co_await PreLoader::LoadRaw("Prefabs/Lamp", onObject);
    co_await PreLoader::Load("Prefabs/Sleeper", onObject, true);
    co_await PreLoader::LoadAudio("Audio/SFX/click", onClip);
    // A missing path hands null to the callback and lets the chain end normally.
    co_await PreLoader::Load("Prefabs/Nowhere", onObject);
}

TEST_F(PreLoaderTest, AChainOfLoadsCostsOnePhysicsStepEach) {
    std::vector<std::pair<std::string, std::uint64_t>> calls;
    auto onObject = [&](SceneObject* o) { calls.emplace_back(o ? o->name() : "null", steps()); };
    auto onClip = [&](const engine::AudioClipAsset* c) { calls.emplace_back(c ? c->path : "null", steps()); };
    const std::uint64_t begun = steps();
    engine::RoutineHandle chain = host->startRoutine(preloadChain(onObject, onClip));
    // A step is 1/50 s, so four frames of 1/30 s have room for six steps, and the chain needs
    // four.
    runFrames(4); // 1/30 s frames: some hold two physics steps
    EXPECT_FALSE(chain.running());
    // Each load waits for a step of its own, counted from where the previous one ended, so no two
    // calls share a count even in a frame with two steps.
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"Lamp", begun + 1}, {"Sleeper", begun + 2}, {"Audio/SFX/click", begun + 3}, {"null", begun + 4}};
    EXPECT_EQ(calls, expected);
}

TEST_F(PreLoaderTest, ARoutineStoppedOrNeverStartedNeverCallsBack) {
    engine::LogCapture log;
    int calls = 0;
    auto act = [&](SceneObject*) { ++calls; };
    {
        // Destroying a routine that was never started must not run any of it. Its path holds
        // nothing, so a look-up would leave a warning for the log check at the end.
        engine::Routine neverStarted = PreLoader::Load("Prefabs/Nowhere", act);
        runFrames(3);
    }
    host->startRoutine(PreLoader::Load("Prefabs/Lamp", act));
    host->stopAllRoutines();
    SceneObject* owner = scene().createObject("Owner");
    owner->addComponent<Host>()->startRoutine(PreLoader::Load("Prefabs/Lamp", act, false));
    owner->setActive(false); // deactivating the owner ends its routines
    runFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sceneObjectsMade(), 1u); // the owner only
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(PreLoaderTest, GetFindsAComponentOnTheObjectItselfOnly) {
    SceneObject* top = scene().createObject("Top");
    SceneObject* below = scene().createObject("Below", top);
    auto* light = below->addComponent<FixtureLight>();
    engine::LogCapture log;
    EXPECT_EQ(PreLoader::Get<FixtureLight>(below), light);
    // The light sits on the child, so asking the parent finds nothing; a null object gives null
    // too.
    EXPECT_EQ(PreLoader::Get<FixtureLight>(top), nullptr);
    EXPECT_EQ(PreLoader::Get<FixtureLight>(nullptr), nullptr);
    // A base type matches as well, and a lookup that finds nothing stays silent in the log.
    EXPECT_EQ(PreLoader::Get<engine::Component>(below), light);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
