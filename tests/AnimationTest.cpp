// Animation states: keyframed poses and tints, events calling named operations
// once at their time, playing from the start, game time, and reading states
// from template files.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Tweens.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/ScreenImage.h"

using namespace testsupport;
using engine::Animation;
using engine::AnimationState;
using engine::SceneObject;
using engine::Vec3;
using nlohmann::json;

namespace {

// Counts the calls its animation events make, with the state time of each.
class EventCounter : public engine::Component {
public:
    // Bump adds the state time and Restart adds -1, so the list also shows the order in which the
    // operations ran.
    std::vector<double> calls;
    // Reads the time from the Animation on the same object, so that object must carry one whenever
    // an event calls this.
    void Bump() { calls.push_back(object().getComponent<Animation>()->stateTime()); }
    // Adds nothing to calls; a test sees its effect through the object's active flag.
    void Hide() { object().setActive(false); }
    // Calls play from inside an event of the state that is still running. The marker goes in
    // first, so calls made by the new state come after it.
    void Restart() {
        calls.push_back(-1);
        object().getComponent<Animation>()->play("Other");
    }
};

// Initialising this constant registers the component as a side effect. The operation strings are
// the names that events use, and the type name is the one the template test lists under
// "components".
const bool counterRegistered = engine::ComponentRegistry::define<EventCounter>("AnimationTestCounter")
                                   .operation("Bump", &EventCounter::Bump)
                                   .operation("Hide", &EventCounter::Hide)
                                   .operation("Restart", &EventCounter::Restart);

class AnimationTest : public EngineTest {
protected:
    // An object with an Animation holding the given states (template form) and a counter.
    Animation* make(const std::vector<json>& states, SceneObject** out = nullptr) {
        // The unknown-state test expects this object name in the warning text, so change both
        // together.
        SceneObject* o = scene().createObject("animated");
        counter = o->addComponent<EventCounter>();
        Animation* a = o->addComponent<Animation>();
        for (const json& s : states) a->states.push_back(AnimationState::fromJson(s));
        if (out) *out = o;
        return a;
    }
    // Null until make runs; each call to make points it at the counter of the newest object.
    EventCounter* counter = nullptr;
};

// Builds a state with one event and no tracks. The event names no component, so the operation has
// to be found among the object's components; the template test covers the form that names one.
json eventState(double eventTime, double length, bool loop = false, const char* op = "Bump") {
    return {{"name", "S"},
            {"length", length},
            {"loop", loop},
            {"events", json::array({{{"time", eventTime}, {"operation", op}}})}};
}

// One timing case. callsAfterTwoSeconds is the total over 60 frames and includes the first call.
struct EventCase {
    const char* label;
    double eventTime;
    double length;
    bool loop;
    int framesBefore; // frames after play without the event
    int callsAfterTwoSeconds;
};

class AnimationEventTest : public AnimationTest, public ::testing::WithParamInterface<EventCase> {};

// Pins the first call to an exact frame, then runs on to two seconds to catch calls that are
// repeated or lost.
TEST_P(AnimationEventTest, FiresOnceEachTimePlayPassesItsTime) {
    const EventCase c = GetParam();
    Animation* a = make({eventState(c.eventTime, c.length, c.loop)});
    ASSERT_TRUE(a->play("S"));
    // For an event at time 0 this runs no frames, so the check below shows that play itself does
    // not make the call; the first frame after it does.
    runFrames(c.framesBefore);
    EXPECT_TRUE(counter->calls.empty()) << c.label;
    runFrames(1);
    // Must stop the test on failure, because the next checks read calls[0].
    ASSERT_EQ(counter->calls.size(), 1u) << c.label;
    // In the frame in which play passes the event's time.
    EXPECT_GE(counter->calls[0], c.eventTime - 1e-4) << c.label;
    // The call may come up to one frame late: for an event at 0.5 the recorded time must lie
    // between about 0.5 and 0.533.
    EXPECT_LE(counter->calls[0], c.eventTime + 1.0 / 30 + 1e-6) << c.label;
    // Fills up to 60 frames in total: with 14 frames before the event, 14 + 1 + 45 = 60, which is
    // two seconds.
    runFrames(60 - c.framesBefore - 1);
    EXPECT_EQ(static_cast<int>(counter->calls.size()), c.callsAfterTwoSeconds) << c.label;
}

// framesBefore is the last frame count short of the event: 14 frames reach 0.467 and the 15th
// reaches 0.5. In the loop, 7 frames reach 0.233 and the 8th passes 0.25; the event then comes
// round at 0.75, 1.25 and 1.75, which makes four calls in two seconds.
INSTANTIATE_TEST_SUITE_P(Times, AnimationEventTest,
                         ::testing::Values(EventCase{"at the start", 0.0, 1.0, false, 0, 1},
                                           EventCase{"in the middle", 0.5, 1.0, false, 14, 1},
                                           // 30 frames of 1/30 s do not add up to exactly 1 in floats
                                           EventCase{"at the very end", 1.0, 1.0, false, 29, 1},
                                           EventCase{"in a loop, once per cycle", 0.25, 0.5, true, 7, 4}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(AnimationTest, EventsAndPosesStandStillAtTimeScaleZeroAndFollowRealTimeWhenAsked) {
    Animation* a = make({eventState(0.2, 1.0)});
    a->play("S");
    // At normal speed the 30 frames below would run well past the event at 0.2.
    engine.time().setTimeScale(0);
    runFrames(30);
    EXPECT_TRUE(counter->calls.empty());
    EXPECT_EQ(a->stateTime(), 0.0);

    // The time scale is still 0 here, so the call can come from real time alone: 6 frames of 1/30
    // s just reach 0.2.
    a->realTime = true;
    runFrames(6);
    EXPECT_EQ(counter->calls.size(), 1u);
}

TEST_F(AnimationTest, PlayingAgainStartsFromTheBeginningAndFiresTheEventsAgain) {
    Animation* a = make({eventState(0.5, 1.0)});
    a->play("S");
    // 45 frames are 1.5 s, past both the event at 0.5 and the end at 1.0.
    runFrames(45);
    ASSERT_EQ(counter->calls.size(), 1u);
    EXPECT_FALSE(a->isPlaying()); // ended, holding its last pose

    // The state time is back at 0 before any frame runs. The second call then comes on the 15th
    // frame, as it would in a first play.
    a->play("S");
    EXPECT_EQ(a->stateTime(), 0.0);
    runFrames(14);
    EXPECT_EQ(counter->calls.size(), 1u);
    runFrames(1);
    EXPECT_EQ(counter->calls.size(), 2u);
}

TEST_F(AnimationTest, AnEventThatHidesItsObjectFiresOnceAndStopsTheState) {
    SceneObject* o = nullptr;
    // The event sits exactly at the end of the state, so hiding the object and reaching the end
    // fall in the same frame.
    Animation* a = make({eventState(0.3, 0.3, false, "Hide")}, &o);
    a->play("S");
    runFrames(10);
    EXPECT_FALSE(o->activeSelf());
    o->setActive(true); // shown again without playing: nothing fires again
    // Another call to Hide would switch the object off again, so finding it active a second later
    // shows that the event did not repeat.
    runFrames(30);
    EXPECT_TRUE(o->activeSelf());
}

TEST_F(AnimationTest, AnEventThatStartsAnotherStateEndsTheEventsOfTheFirst) {
    // Both events share the time 0.1 and Restart is listed first. Bump is therefore already due
    // when the state changes, and must still be dropped.
    json first = {
        {"name", "S"},
        {"length", 1.0},
        {"events", json::array({{{"time", 0.1}, {"operation", "Restart"}}, {{"time", 0.1}, {"operation", "Bump"}}})}};
    json other = {
        {"name", "Other"}, {"length", 1.0}, {"events", json::array({{{"time", 0.5}, {"operation", "Bump"}}})}};
    Animation* a = make({first, other});
    a->play("S");
    runFrames(3);
    // A second entry here would mean that the old state went on firing its events after play had
    // switched to "Other".
    ASSERT_EQ(counter->calls, std::vector<double>{-1});
    EXPECT_EQ(a->currentState(), "Other");
    // "Other" counts from its own start, so 15 frames bring it to its event at 0.5 whatever time
    // the first state had reached.
    runFrames(15);
    ASSERT_EQ(counter->calls.size(), 2u);
    EXPECT_NEAR(counter->calls[1], 0.5, 1.0 / 30);
}

TEST_F(AnimationTest, KeyframesMoveScaleTintAndSwitchTheObjectAndItsChildren) {
    // Tracks without a path act on the animated object itself; the others name a child. The first
    // position key leaves out z, which then counts as 0, and a single number for scale sets x and
    // y while z stays 1.
    json state = {
        {"name", "Pop"},
        {"tracks",
         json::array({
             {{"property", "position"},
              {"keys", json::array({{{"time", 0}, {"value", {0, 0}}}, {{"time", 1}, {"value", {4, -2, 1}}}})}},
             {{"property", "scale"}, {"keys", json::array({{{"time", 0}, {"value", 0}}, {{"time", 1}, {"value", 2}}})}},
             {{"property", "rotation"},
              {"keys", json::array({{{"time", 0}, {"value", 0}}, {{"time", 1}, {"value", 720}}})}},
             {{"path", "Word"},
              {"property", "alpha"},
              {"keys", json::array({{{"time", 0}, {"value", 0}}, {{"time", 0.5}, {"value", 1}}})}},
             {{"path", "Word"},
              {"property", "color"},
              {"keys", json::array({{{"time", 0}, {"value", "#FF000080"}}, {{"time", 1}, {"value", "#0000FF"}}})}},
             {{"path", "Spark"},
              {"property", "active"},
              {"keys", json::array({{{"time", 0}, {"value", false}}, {{"time", 0.5}, {"value", true}}})}},
         })}};
    SceneObject* o = nullptr;
    Animation* a = make({state}, &o);
    // The children are added after the state was read but before play, so their paths cannot be
    // resolved while reading.
    SceneObject* word = scene().createObject("Word", o);
    auto* text = word->addComponent<engine::TextRenderer>();
    auto* sprite = word->addComponent<engine::SpriteRenderer>();
    auto* glow = scene().createObject("Glow", word)->addComponent<engine::SpriteRenderer>();
    SceneObject* spark = scene().createObject("Spark", o);

    a->play("Pop");
    // The first pose is taken at once.
    EXPECT_EQ(o->localScale(), Vec3(0, 0, 1));
    EXPECT_FALSE(spark->activeSelf());

    // 15 frames are 0.5 s, halfway between the keys at 0 and 1: position (4, -2, 1) gives (2, -1,
    // 0.5), scale 2 gives 1 and rotation 720 gives 360. The alpha track has reached its last key
    // and "Spark" has just switched on.
    runFrames(15);
    EXPECT_NEAR(o->localPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(o->localPosition().y, -1.0f, 1e-4f);
    EXPECT_NEAR(o->localPosition().z, 0.5f, 1e-4f);
    EXPECT_NEAR(o->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(o->localRotation(), 360.0f, 1e-2f); // turns the long way: no shortest path
    EXPECT_NEAR(text->color.r, 0.5f, 1e-3f);        // colour track (listed after alpha) wins
    // Blue runs from 0 to 1 and is at one half here. The sprite and the text sit on the same
    // object, so the colour track has to reach both.
    EXPECT_NEAR(sprite->color.b, 0.5f, 1e-3f);
    EXPECT_EQ(glow->color, engine::Color(1, 1, 1, 1)); // alpha fades what lies below; colour stays on its object
    EXPECT_TRUE(spark->activeSelf());

    // Now 35 frames in, past the last keys at 1 s, so the end values are held and can be compared
    // exactly.
    runFrames(20);
    EXPECT_EQ(o->localScale(), Vec3(2, 2, 1));
    // "#0000FF" has no alpha digits and is read as fully opaque.
    EXPECT_EQ(text->color, engine::Color(0, 0, 1, 1));
    a->play("Pop");
    // Playing again takes the first pose before any frame runs, and the alpha key at time 0
    // reaches down to "Glow", which has no track of its own.
    EXPECT_EQ(glow->color.a, 0.0f);
}

// A fade reaches every kind of component that draws, in the world and on the screen.
TEST_F(AnimationTest, AFadeTintsEveryKindOfDrawingComponent) {
    // A single key holds its value over the whole state, so the tint can be checked right after
    // play.
    json state = {{"name", "Fade"},
                  {"length", 1.0},
                  {"tracks", json::array({{{"path", "Word"},
                                           {"property", "alpha"},
                                           {"keys", json::array({{{"time", 0}, {"value", 0.25}}})}}})}};
    SceneObject* o = nullptr;
    Animation* a = make({state}, &o);
    SceneObject* word = scene().createObject("Word", o);
    // These point into the components themselves, so the loop below sees what the animation wrote
    // and not a copy.
    std::vector<engine::Color*> tints = {
        &word->addComponent<engine::SpriteRenderer>()->color, &word->addComponent<engine::TextRenderer>()->color,
        &word->addComponent<engine::ShapeRenderer>()->color, &word->addComponent<engine::ScreenImage>()->color};
    a->play("Fade");
    for (std::size_t i = 0; i < tints.size(); ++i) EXPECT_EQ(tints[i]->a, 0.25f) << "component " << i;
    // The counter draws nothing and declares no tint of its own; the inherited one gives null.
    EXPECT_EQ(counter->tint(), nullptr);
}

TEST_F(AnimationTest, EasedKeyOvershootsAndAnUnknownStateIsRefusedWithAWarning) {
    // The ease stands on the second key and shapes the stretch that leads up to it, here the 0.6 s
    // from scale 0 to 1.
    json state = {
        {"name", "Spring"},
        {"tracks", json::array({{{"property", "scale"},
                                 {"keys", json::array({{{"time", 0}, {"value", 0}},
                                                       {{"time", 0.6}, {"value", 1}, {"ease", "OutBack"}}})}}})}};
    SceneObject* o = nullptr;
    Animation* a = make({state}, &o);
    a->play("Spring");
    float peak = 0;
    // Looks at every frame because the overshoot lies between the keys. 18 frames are 0.6 s, so
    // the last one lands on the final key, where the scale must have settled at 1.
    for (int i = 0; i < 18; ++i) {
        runFrames(1);
        peak = std::max(peak, o->localScale().x);
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_FLOAT_EQ(o->localScale().x, 1.0f);

    // Has to exist before the refused play in order to catch its warning.
    engine::LogCapture log;
    EXPECT_FALSE(a->play("Missing"));
    EXPECT_TRUE(log.contains("Animation on \"animated\" has no state \"Missing\""));
    // A refused play leaves the current state as it was.
    EXPECT_EQ(a->currentState(), "Spring");
}

TEST_F(AnimationTest, AutoPlayStartsItsStateEachTimeTheObjectIsShown) {
    SceneObject* o = nullptr;
    Animation* a = make({eventState(0.1, 0.2)}, &o);
    // Set after the object was created active, so the object has to be hidden and shown to start
    // the state.
    a->autoPlay = "S";
    o->setActive(false);
    o->setActive(true);
    // 10 frames are 0.33 s, past the event at 0.1 and the end at 0.2. Each showing thus adds one
    // call, two in all.
    runFrames(10);
    o->setActive(false);
    o->setActive(true);
    runFrames(10);
    EXPECT_EQ(counter->calls.size(), 2u);
}

// Gives each test a resource store over its own temporary folder, so templates are read from real
// files.
class AnimationTemplateTest : public EngineTest {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/sunnyside-animation-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        store = std::make_unique<engine::ResourceStore>(engine, folder);
    }
    void TearDown() override {
        // Drops the store before its folder is deleted, and before the engine it was built with
        // goes away.
        store.reset();
        std::filesystem::remove_all(folder);
    }
    // Writes Prefabs/<name>.json, which findTemplate looks up as "Prefabs/<name>" without the
    // ending. The stream is a temporary, so the file is closed and complete when this returns.
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder / "Prefabs");
        std::ofstream(folder / "Prefabs" / (name + ".json")) << text;
    }
    std::filesystem::path folder;
    std::unique_ptr<engine::ResourceStore> store;
};

TEST_F(AnimationTemplateTest, StatesComeFromTheTemplateAndEachCopyPlaysItsOwn) {
    // The event names its component here, and autoPlay starts the state without a call to play.
    write("Overlay", R"({"name": "Overlay", "components": [
        {"type": "AnimationTestCounter"},
        {"type": "Animation", "autoPlay": "Out", "states": [
          {"name": "Out", "tracks": [{"property": "scale", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": [3, 2]}]}],
           "events": [{"time": 0.5, "operation": "Bump", "component": "AnimationTestCounter"}]}]}]})");
    engine::Template* t = store->findTemplate("Prefabs/Overlay");
    ASSERT_NE(t, nullptr);
    SceneObject* first = t->instantiate();
    runFrames(5);
    // The second copy starts 5 frames later. After 10 more frames the first is at 0.5 s and has
    // fired, while the second is at 0.33 s and has not; the 5 frames further down bring it there
    // too.
    SceneObject* second = t->instantiate();
    runFrames(10);
    EXPECT_EQ(first->localScale(), Vec3(3, 2, 1));
    EXPECT_EQ(first->getComponent<EventCounter>()->calls.size(), 1u);
    EXPECT_TRUE(second->getComponent<EventCounter>()->calls.empty());
    EXPECT_EQ(t->root().localScale(), Vec3(1, 1, 1)); // the template itself never runs
    runFrames(5);
    EXPECT_EQ(second->getComponent<EventCounter>()->calls.size(), 1u);

    // A dump writes the states back in the form they were read in.
    const json dumped = engine::ComponentRegistry::dump(*first->getComponent<Animation>());
    EXPECT_EQ(dumped["states"][0]["events"][0]["operation"], "Bump");
    // Reads the dumped state again: the scale value [3, 2] comes back with z filled in as 1.
    EXPECT_EQ(AnimationState::fromJson(dumped["states"][0]).tracks[0].keys[1].vector, Vec3(3, 2, 1));
}

// One faulty state: its JSON, the path to the faulty place, and a part of the reason that the log
// must give.
struct BadState {
    const char* state;
    const char* where;
    const char* why;
};

class AnimationBadTemplateTest : public AnimationTemplateTest, public ::testing::WithParamInterface<BadState> {};

TEST_P(AnimationBadTemplateTest, IsReportedWithThePlaceInTheFile) {
    const BadState c = GetParam();
    // The state becomes the first entry of "states", which is why each expected path starts with
    // /states/0.
    write("Broken", std::string(R"({"components": [{"type": "Animation", "states": [)") + c.state + "]}]}");
    engine::LogCapture log;
    EXPECT_EQ(store->findTemplate("Prefabs/Broken"), nullptr);
    // One fault must give exactly one log line. This also guards the reads of lines()[0] below.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find(c.where), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find(c.why), std::string::npos) << log.lines()[0].text;
}

// The path points at the value that breaks the rule: with key times 1 and then 0.5 it names the
// second key, keys/1. Where "operation" is missing there is no such value, so it names the event
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationBadTemplateTest,
    ::testing::Values(
        BadState{R"({"name": "A", "tracks": [{"property": "size", "keys": [{"time": 0, "value": 1}]}]})",
                 "/states/0/tracks/0/property", "unknown property \"size\""},
        BadState{R"({"name": "A", "tracks": [{"property": "position", "keys": [{"time": 0, "value": 1}]}]})",
                 "/states/0/tracks/0/keys/0/value", "expected [x, y]"},
        BadState{
            R"({"name": "A", "tracks": [{"property": "alpha", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 0}]}]})",
            "/states/0/tracks/0/keys/1/time", "time order"},
        BadState{R"({"name": "A", "events": [{"time": 1}]})", "/states/0/events/0", "needs an \"operation\""},
        BadState{
            R"({"name": "A", "tracks": [{"property": "scale", "keys": [{"time": 0, "value": 1, "ease": "Bouncy"}]}]})",
            "/states/0/tracks/0/keys/0/ease", "unknown ease"},
        BadState{R"({"name": "A", "loop": true})", "/states/0/loop", "needs a length"}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
