/*
 * Drives coroutine routines through whole engine frames and checks when each goes on, in what
 * order, and what ends it. Small coroutines at file level write to a log or a counter; a test
 * starts them on a component, runs a chosen number of frames or physics ticks, and compares what
 * was recorded. They hold references to the test's locals, so those must live for as long as the
 * routines can still be resumed. A routine runs up to its first wait inside startRoutine, so
 * counters are already one ahead before any frame has run.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

using namespace testsupport;
using engine::Routine;
using engine::SceneObject;

namespace {

class RoutineTest : public EngineTest {
protected:
    Host* host = nullptr;
    // Tests start their routines on this component, whose object they can deactivate or destroy to
    // end them.
    void SetUp() override { host = scene().createObject("host")->addComponent<Host>(); }
};

// The wait is copied into the coroutine, but the log is only referred to, so the vector must
// outlive the routine.
Routine stepsWithWait(std::vector<std::string>& log, engine::WaitAwaiter wait) {
    log.push_back("first");
    co_await wait;
    log.push_back("second");
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndAMadeRoutineDoesNothingUntilStarted) {
    std::vector<std::string> log;
    Routine made = stepsWithWait(log, engine::nextFrame());
    // Calling the coroutine creates it suspended: even the first push_back waits for startRoutine.
    EXPECT_TRUE(log.empty());
    host->startRoutine(std::move(made));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

// Leaves the frame number in which it went on; a caller's initial 0 stays if the wait never ends.
Routine recordFrameAfter(engine::Engine& e, engine::WaitAwaiter wait, std::uint64_t& resumedAt) {
    co_await wait;
    resumedAt = e.time().frameCount();
}

TEST_F(RoutineTest, WaitsResumeOnTheirClockAndNeverInTheFrameTheyBegan) {
    struct Case {
        const char* name;
        engine::WaitAwaiter wait;
        float timeScale;
        std::uint64_t expectedFrame; // 0: not resumed within 60 frames
    };
    // Frames last a thirtieth of a second, so 1.0 s takes 30 of them and 0.5 s of real time takes
    // 15. At half speed each frame adds only a sixtieth of game time, so 0.5 s takes 30. Zero and
    // negative waits still cost one frame.
    const Case cases[] = {
        {"one second of game time at 30 fps", engine::waitSeconds(1.0), 1.0f, 30},
        {"zero seconds", engine::waitSeconds(0), 1.0f, 1},
        {"negative seconds", engine::waitSeconds(-1), 1.0f, 1},
        {"next frame", engine::nextFrame(), 1.0f, 1},
        {"game time stands still at scale 0", engine::waitSeconds(0.5), 0.0f, 0},
        {"real time goes on at scale 0", engine::waitRealSeconds(0.5), 0.0f, 15},
        {"game time at half speed", engine::waitSeconds(0.5), 0.5f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case starts the frame count at 0, so the frame recorded equals the
        // number of frames waited.
        engine::Engine e;
        auto* h = e.scene().createObject("h")->addComponent<Host>();
        e.time().setTimeScale(c.timeScale);
        std::uint64_t resumedAt = 0;
        h->startRoutine(recordFrameAfter(e, c.wait, resumedAt));
        // Stops at the first resumption or after 60 frames. Zero can stand for not resumed because
        // the first frame run is number 1.
        for (int i = 0; i < 60 && resumedAt == 0; ++i) e.runFrame(kFrame30);
        EXPECT_EQ(resumedAt, c.expectedFrame);
    }
}

TEST_F(RoutineTest, ZeroSecondWaitBegunInAnUpdateResumesInTheNextFrame) {
    auto* starter = scene().createObject("s")->addComponent<Probe>(&journal, "s");
    runFrames(2);
    std::uint64_t startedAt = 0, resumedAt = 0;
    starter->onUpdate = [&] {
        // startedAt doubles as the flag for having started, since frame numbers inside an update
        // are never 0.
        if (startedAt) return;
        startedAt = frame();
        starter->startRoutine(recordFrameAfter(engine, engine::waitSeconds(0), resumedAt));
    };
    runFrames(3);
    // Two frames had run before the callback was set, so the wait begins in frame 3. It is due at
    // once, yet must not end within that same frame.
    EXPECT_EQ(startedAt, 3u);
    EXPECT_EQ(resumedAt, 4u);
}

Routine countSteps(engine::Engine& e, std::vector<std::uint64_t>& stepsSeen, int times) {
    for (int i = 0; i < times; ++i) {
        // Each pass of the loop waits anew, so a routine sees every step once, even when one frame
        // runs several.
        co_await engine::nextPhysicsStep();
        stepsSeen.push_back(e.time().physicsStepCount());
    }
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterEachNextStepIncludingTwoInOneFrame) {
    std::vector<std::uint64_t> seen;
    host->startRoutine(countSteps(engine, seen, 3));
    // Half a step: no step runs, nothing resumes.
    runFrames(1, engine::kPhysicsStepTicks / 2);
    EXPECT_TRUE(seen.empty());
    // Completes step 1.
    runFrames(1, engine::kPhysicsStepTicks / 2);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1}));
    // Two steps in one frame: the re-wait after step 2 resumes after step 3 in the same frame.
    runFrames(1, engine::kPhysicsStepTicks * 2);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3}));
}

Routine waitOneStepThenRecord(engine::Engine& e, std::uint64_t& step) {
    co_await engine::nextPhysicsStep();
    step = e.time().physicsStepCount();
}

class StepWaiter : public engine::Component {
public:
    std::uint64_t resumedAfterStep = 0;
    bool begun = false;
    void fixedUpdate() override {
        if (begun) return;
        // Set before the routine starts, so later steps do not start another.
        begun = true;
        startRoutine(waitOneStepThenRecord(engine(), resumedAfterStep));
    }
};

TEST_F(RoutineTest, PhysicsStepWaitBegunDuringAStepResumesAfterTheFollowingStep) {
    auto* w = scene().createObject("w")->addComponent<StepWaiter>();
    runFrames(1, engine::kPhysicsStepTicks * 3);
    // Three steps run in one frame. The wait begins during step 1, so the end of step 1 does not
    // count and step 2 ends it; a value of 3 would mean it resumed a step late.
    EXPECT_EQ(w->resumedAfterStep, 2u); // began in step 1's fixed update
}

Routine leaf(std::vector<std::string>& log, const char* name) {
    log.push_back(std::string(name) + " begins");
    co_await engine::nextPhysicsStep();
    log.push_back(std::string(name) + " ends");
}

Routine chain(engine::Engine& e, std::vector<std::string>& log, std::uint64_t& stepAtEnd) {
    // Awaiting a Routine directly both starts it and suspends this one until it ends.
    co_await leaf(log, "load1");
    log.push_back("after load1");
    co_await leaf(log, "load2");
    log.push_back("after load2");
    stepAtEnd = e.time().physicsStepCount();
}

TEST_F(RoutineTest, WaitingForARoutineStartsItAndResumesWhenItEndsOneStepPerLoad) {
    std::vector<std::string> log;
    std::uint64_t stepAtEnd = 0;
    auto handle = host->startRoutine(chain(engine, log, stepAtEnd));
    // Starting the outer routine runs straight on into load1, up to its wait, before any frame.
    EXPECT_EQ(log, (std::vector<std::string>{"load1 begins"}));
    EXPECT_TRUE(handle.running());
    runFrames(1, engine::kPhysicsStepTicks * 2);
    // After step 1 load1 ends, the chain goes on and load2 begins its own wait, all in one pass.
    // That new wait needs step 2, so two loads take two steps.
    EXPECT_EQ(log, (std::vector<std::string>{"load1 begins", "load1 ends", "after load1", "load2 begins", "load2 ends",
                                             "after load2"}));
    EXPECT_EQ(stepAtEnd, 2u);
    EXPECT_FALSE(handle.running());
}

Routine waitForHandle(engine::RoutineHandle other, bool& resumed) {
    co_await other;
    resumed = true;
}

TEST_F(RoutineTest, WaitingOnAStartedRoutineResumesWhenItEnds) {
    std::vector<std::string> log;
    // 0.1 s is three frames: after two the first routine is still waiting, and by the fourth both
    // it and its waiter have gone on.
    auto first = host->startRoutine(stepsWithWait(log, engine::waitSeconds(0.1)));
    bool resumed = false;
    host->startRoutine(waitForHandle(first, resumed));
    runFrames(2);
    EXPECT_FALSE(resumed);
    runFrames(2);
    EXPECT_TRUE(resumed);
    bool again = false;
    host->startRoutine(waitForHandle(first, again)); // already ended: goes on at once
    EXPECT_TRUE(again);
}

// The name is taken by value so that the coroutine owns its copy; a reference to a temporary
// string would dangle after the first wait.
Routine logEachFrame(std::vector<std::string>& log, std::string name) {
    for (;;) {
        co_await engine::nextFrame();
        log.push_back(name);
    }
}

Routine logEvery(std::vector<std::string>& log, std::string name, double seconds) {
    for (;;) {
        co_await engine::waitSeconds(seconds);
        log.push_back(name);
    }
}

Routine logEachFrameStartingOnce(engine::Component& owner, std::vector<std::string>& log, std::string name,
                                 std::string child) {
    co_await engine::nextFrame();
    log.push_back(name);
    owner.startRoutine(logEachFrame(log, child)); // waits before its starter does
    for (;;) {
        co_await engine::nextFrame();
        log.push_back(name);
    }
}

// The order in which routines go on within a frame is part of what a trace
// shows: the ones still waiting keep their order ahead of the ones whose waits
// began during the pass, which follow in the order they began to wait.
TEST_F(RoutineTest, WaitingRoutinesGoOnInTheOrderTheirWaitsBegan) {
    std::vector<std::string> log;
    host->startRoutine(logEachFrame(log, "A"));
    host->startRoutine(logEvery(log, "B", 0.1)); // every third frame
    host->startRoutine(logEachFrameStartingOnce(*host, log, "C", "D"));
    std::vector<std::string> frames;
    for (int i = 0; i < 4; ++i) {
        log.clear();
        runFrames(1);
        std::string line;
        for (const auto& name : log) line += name;
        frames.push_back(line);
    }
    // Frame 1 runs A, skips B, then runs C, which starts D before waiting again. The queue is now
    // B, A, D, C: B kept its place at the front and the others joined behind it. Frame 2 skips B
    // and gives ADC, frame 3 lets B go first, and frame 4 is ADC again.
    EXPECT_EQ(frames, (std::vector<std::string>{"AC", "ADC", "BADC", "ADC"}));
}

Routine logEachStep(std::vector<std::string>& log, std::string name) {
    for (;;) {
        co_await engine::nextPhysicsStep();
        log.push_back(name);
    }
}

class StartsOnFirstStep : public engine::Component {
public:
    // Must be set before the first physics step, because fixedUpdate dereferences it there.
    std::vector<std::string>* log = nullptr;
    void fixedUpdate() override {
        if (started) return;
        started = true;
        startRoutine(logEachStep(*log, "R"));
    }

private:
    bool started = false;
};

TEST_F(RoutineTest, AStepWaitBegunBeforeThePassGoesOnAheadOfTheOnesThePassRequeued) {
    std::vector<std::string> log;
    host->startRoutine(logEachStep(log, "Q"));
    scene().createObject("starter")->addComponent<StartsOnFirstStep>()->log = &log;
    runFrames(1, engine::kPhysicsStepTicks * 3);
    // R begins to wait during step 1, so only Q goes on after that step and queues again behind R.
    // From step 2 on R therefore comes first: Q, then R Q, then R Q.
    EXPECT_EQ(log, (std::vector<std::string>{"Q", "R", "Q", "R", "Q"}));
}

// Counts once when started and once for each frame it goes on in, so after n frames the count is n
// + 1.
Routine loopForever(int& count) {
    for (;;) {
        ++count;
        co_await engine::nextFrame();
    }
}

TEST_F(RoutineTest, DeactivatingTheOwnerEndsItsRoutinesForGood) {
    int count = 0;
    SceneObject* child = scene().createObject("child", &host->object());
    auto* childHost = child->addComponent<Host>();
    auto handle = childHost->startRoutine(loopForever(count));
    runFrames(2);
    EXPECT_EQ(count, 3);
    host->object().setActive(false); // the parent: ends the child's routines too
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(childHost->routineCount(), 0u);
    // Activating the parent again does not bring the routine back: three more frames leave the
    // count at 3.
    host->object().setActive(true);
    runFrames(3);
    EXPECT_EQ(count, 3);
}

Routine hideOwnerThenContinue(engine::Component& owner, std::vector<std::string>& log) {
    log.push_back("step 1");
    co_await engine::nextFrame();
    log.push_back("hiding");
    // Deactivation ends the owner's routines, but this one is running right now, so it must live
    // on until its next wait. Destroying it here would pull the coroutine away from under its own
    // code.
    owner.object().setActive(false);
    log.push_back("rest of the step");
    co_await engine::nextFrame();
    log.push_back("never");
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnerFinishesThatStepThenEnds) {
    std::vector<std::string> log;
    auto handle = host->startRoutine(hideOwnerThenContinue(*host, log));
    runFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"step 1", "hiding", "rest of the step"}));
    EXPECT_FALSE(handle.running());
    host->object().setActive(true);
    runFrames(2);
    // Still three entries after the owner is active again, so the last push_back was never
    // reached.
    EXPECT_EQ(log.size(), 3u);
}

Routine failAfterAFrame() {
    // Waiting first makes the exception come out during a frame and not inside startRoutine.
    co_await engine::nextFrame();
    throw std::runtime_error("broken step");
}

Routine waitOnFailing(bool& resumed) {
    // The failure of the awaited routine is not rethrown here; it counts as an end, and the next
    // line runs.
    co_await failAfterAFrame();
    resumed = true;
}

TEST_F(RoutineTest, FailingRoutineIsLoggedAndEndsAloneItsWaiterGoesOn) {
    engine::LogCapture log;
    int count = 0;
    bool resumed = false;
    host->startRoutine(loopForever(count));
    host->startRoutine(waitOnFailing(resumed));
    runFrames(3);
    EXPECT_TRUE(resumed);
    // One at the start plus three frames: the failure did not disturb the other routine on the
    // same component.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Error);
    EXPECT_NE(log.lines()[0].text.find("broken step"), std::string::npos);
}

TEST_F(RoutineTest, StopEndsOneRoutineAndStartingOnAnInactiveObjectIsRefused) {
    int a = 0, b = 0;
    auto ha = host->startRoutine(loopForever(a));
    host->startRoutine(loopForever(b));
    host->stopRoutine(ha);
    runFrames(2);
    // Stopped before any frame, the first keeps only the count from its start, while the other
    // reaches 1 + 2.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);

    engine::LogCapture log;
    host->object().setActive(false);
    int c = 0;
    auto hc = host->startRoutine(loopForever(c));
    // On an inactive object not even the first step runs. The caller still gets a handle, one that
    // reads as not running, and one line is logged.
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(hc.running());
    EXPECT_EQ(log.lines().size(), 1u);
}

// The wait comes before the test, so even a routine that ends lasts one frame.
Routine endAfterOneFrameOrNever(bool ends) {
    do {
        co_await engine::nextFrame();
    } while (!ends);
}

Routine noteWhenEnded(engine::RoutineHandle handle, std::vector<int>& log, int index) {
    co_await handle;
    log.push_back(index);
}

// A component whose routines end one by one, in any order, still counts the
// ones running and stops the rest in the order they started.
TEST_F(RoutineTest, RoutinesEndingOutOfOrderLeaveTheCountAndTheStoppingOrderRight) {
    std::vector<engine::RoutineHandle> handles;
    // Even indexes end after one frame and odd ones never do, which leaves gaps throughout the
    // list: 20 of 40 remain.
    for (int i = 0; i < 40; ++i) handles.push_back(host->startRoutine(endAfterOneFrameOrNever(i % 2 == 0)));
    runFrames(1);
    EXPECT_EQ(host->routineCount(), 20u);
    host->stopRoutine(handles[1]);
    host->stopRoutine(handles[3]);
    EXPECT_EQ(host->routineCount(), 18u);

    auto* watcher = scene().createObject("watcher")->addComponent<Host>();
    std::vector<int> ended;
    // The watchers begin in descending order, the reverse of the order in which the routines
    // started. An ascending result can then only come from the order of stopping, not from the
    // order of waiting.
    for (int i = 39; i >= 5; i -= 2) watcher->startRoutine(noteWhenEnded(handles[i], ended, i));
    host->stopAllRoutines();
    std::vector<int> expected;
    for (int i = 5; i < 40; i += 2) expected.push_back(i);
    // No frame runs between the stop and this check, so the waiters must go on inside
    // stopAllRoutines. Indexes 1 and 3 were stopped earlier, which leaves 5, 7 and so on up to 39.
    EXPECT_EQ(ended, expected);
    EXPECT_EQ(host->routineCount(), 0u);

    int count = 0;
    // A component that has stopped everything can still start routines, and its count begins again
    // at zero.
    auto again = host->startRoutine(loopForever(count));
    runFrames(2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(host->routineCount(), 1u);
    host->stopRoutine(again);
    EXPECT_EQ(host->routineCount(), 0u);
}

// Several routines waiting for one go on when it ends, in the order their waits
// began; one stopped while waiting does not.
TEST_F(RoutineTest, RoutinesWaitingForOneGoOnInTheOrderTheyBeganToWait) {
    struct Case {
        int waiters;
        int stopped; // index of the waiter stopped before the end, or -1
        std::vector<int> expected;
    };
    const Case cases[] = {{1, -1, {0}}, {2, -1, {0, 1}}, {4, -1, {0, 1, 2, 3}}, {3, 0, {1, 2}}, {3, 1, {0, 2}}};
    for (const Case& c : cases) {
        // One number names the case: three waiters with the first stopped gives 30, and one waiter
        // with none stopped gives 9.
        SCOPED_TRACE(c.waiters * 10 + c.stopped);
        auto awaited = host->startRoutine(endAfterOneFrameOrNever(false));
        std::vector<int> ended;
        std::vector<engine::RoutineHandle> waiting;
        for (int i = 0; i < c.waiters; ++i) waiting.push_back(host->startRoutine(noteWhenEnded(awaited, ended, i)));
        runFrames(1);
        if (c.stopped >= 0) host->stopRoutine(waiting[static_cast<std::size_t>(c.stopped)]);
        EXPECT_TRUE(ended.empty());
        // Stopping the awaited routine ends it for its waiters too, and they go on within this
        // call, before any further frame.
        host->stopRoutine(awaited);
        EXPECT_EQ(ended, c.expected);
        EXPECT_EQ(host->routineCount(), 0u);
    }
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutinesAtTheEndOfTheFrame) {
    int count = 0;
    auto handle = host->startRoutine(loopForever(count));
    scene().destroy(&host->object());
    runFrames(1);
    EXPECT_FALSE(handle.running());
    runFrames(2);
    // The routine counts once at the start and once in the frame where destroy was called, because
    // destruction waits for that frame's end. The two later frames add nothing.
    EXPECT_EQ(count, 2);
}

} // namespace
