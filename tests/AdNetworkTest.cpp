/*
 * Tests the local ad network from the request of an advert to its close, first in headless runs,
 * where shown adverts end by themselves on the virtual clock, then in windowed ones, where
 * simulated presses have to end them. The tests build a LocalAdNetwork from a mode text and a seed
 * and drive it by running engine frames. What happened is read back from a journal filled by the
 * advert callbacks and from the "ad" lines of the engine's trace. Both can be written from other
 * threads, so each sits behind a mutex and is taken out before it is compared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "EngineTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/sdk/HouseAdOverlay.h"
#include "platform/sdk/HouseAdPainter.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/ui/ScreenInput.h"

using engine::AdMode;
using engine::Advert;
using engine::LocalAdNetwork;

namespace {

// A text that does not parse fails the test but does not stop it, since EXPECT never leaves the
// function; the caller goes on with whatever parse() left in the mode.
AdMode mode(const std::string& text) {
    AdMode m;
    std::string error;
    EXPECT_TRUE(AdMode::parse(text, m, error)) << error;
    return m;
}

// What the handlers of the adverts saw, in order, and whether each came on the main thread.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> events;
    // Latches: take() empties the events but leaves this as it is, so one callback on the main
    // thread at any point fails a check made at the end of the test.
    bool anyOnMainThread = false;
    // Read when the journal is built, so the journal has to be made on the thread that runs the
    // frames.
    std::thread::id mainThread = std::this_thread::get_id();

    void add(const std::string& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
        if (std::this_thread::get_id() == mainThread) anyOnMainThread = true;
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        // The exchange hands out the events and leaves an empty list under one lock, so an event
        // added meanwhile lands in the next take() and is neither lost nor seen twice.
        return std::exchange(events, {});
    }
};

// The callbacks keep a reference to the journal and a copy of the name. The journal must therefore
// outlive whatever may still call them, which is why it is a fixture member while the networks are
// locals of the test bodies.
Advert::Callbacks journalled(Journal& j, const std::string& name) {
    Advert::Callbacks c;
    c.onLoaded = [&j, name] { j.add(name + " loaded"); };
    c.onFailedToLoad = [&j, name](const std::string& m) { j.add(name + " failed to load: " + m); };
    c.onOpening = [&j, name] { j.add(name + " opening"); };
    c.onClosed = [&j, name] { j.add(name + " closed"); };
    c.onLeavingApplication = [&j, name] { j.add(name + " leaving"); };
    c.onEarnedReward = [&j, name] { j.add(name + " reward"); };
    c.onFailedToShow = [&j, name](const std::string& m) { j.add(name + " failed to show: " + m); };
    return c;
}

// A headless run: delays on the virtual clock, callbacks released at the start of a frame.
class AdNetworkTest : public testsupport::EngineTest {
protected:
    // Hides the member of the same name in EngineTest, which is why the probes further down ask
    // for EngineTest::journal by its full name.
    Journal journal;

    void SetUp() override {
        engine.setHeadless(true);
        // In a window an advert's answers come from a worker thread, so the writer
        // only queues; the test reads through adTrace() on its own thread.
        engine.setTraceWriter([this](std::string_view kind, const nlohmann::json& f) {
            if (kind != "ad") return;
            std::lock_guard lock(adMutex_);
            adQueued_.push_back(f);
        });
    }
    // The advert lines traced so far (clearing it forgets them).
    std::vector<nlohmann::json>& adTrace() {
        // Only the queue is shared with the writer. Its lines move to adSeen_ under the lock, and
        // the test thread alone touches that list, so the returned reference can be read and
        // cleared without locking. As the queue is drained first, clearing the result also forgets
        // lines nobody had looked at yet.
        std::lock_guard lock(adMutex_);
        for (auto& f : adQueued_) adSeen_.push_back(std::move(f));
        adQueued_.clear();
        return adSeen_;
    }
    // How many of the advert lines traced so far are of `event`.
    std::size_t adEvents(const std::string& event) {
        std::size_t n = 0;
        for (const auto& f : adTrace()) n += f.value("event", "") == event;
        return n;
    }
    // Runs frames until `seconds` of virtual time have passed since the start.
    void runUntil(double seconds) {
        while (engine.time().unscaledTime() + 1e-9 < seconds) runFrames(1);
    }
    // For modes that fill: the frames run 0.05 s past the latency, after which the advert must be
    // loaded. The load answer is then thrown away, so the journal a test compares begins with the
    // show.
    std::shared_ptr<Advert> loaded(LocalAdNetwork& network, Advert::Kind kind, const std::string& name) {
        auto a = network.createAdvert(kind, "unit-" + name, journalled(journal, name));
        a->load();
        runUntil(engine.time().unscaledTime() + network.mode().latency + 0.05);
        EXPECT_TRUE(a->isLoaded());
        journal.take();
        return a;
    }

private:
    std::mutex adMutex_;
    std::vector<nlohmann::json> adQueued_;
    std::vector<nlohmann::json> adSeen_;
};

// The answer is due at 1.5 s, so 1.4 s finds neither a callback nor a loaded advert. runUntil()
// allows 1e-9 s of rounding, so a clock that has added up to a hair under 1.5 stops there instead
// of running one more frame.
TEST_F(AdNetworkTest, ALoadIsAnsweredAfterItsLatencyOnTheCallbackThread) {
    LocalAdNetwork network(engine, mode("latency=1.5"), 7);
    auto a = network.createAdvert(Advert::Kind::Interstitial, "unit", journalled(journal, "i"));
    a->load();
    runUntil(1.4);
    EXPECT_TRUE(journal.take().empty());
    EXPECT_FALSE(a->isLoaded());
    runUntil(1.5);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"i loaded"});
    EXPECT_TRUE(a->isLoaded());
    EXPECT_FALSE(journal.anyOnMainThread);
}

struct FillCase {
    const char* name;
    const char* mode;
    bool offline;
    // The whole journal line, including the name "ad" that the test gives its adverts.
    const char* answer;
};

class AdFillTest : public AdNetworkTest, public ::testing::WithParamInterface<FillCase> {};

// One network answers the three kinds in turn. The mode texts set no latency, so the 1.1 s has to
// outlast the default one. The Offline case asks for fill=1 and still expects a network error:
// being offline takes precedence over the fill.
TEST_P(AdFillTest, EveryKindIsAnsweredTheWayTheModeSays) {
    const FillCase& c = GetParam();
    LocalAdNetwork network(engine, mode(c.mode), 7, c.offline);
    for (auto kind : {Advert::Kind::Banner, Advert::Kind::Interstitial, Advert::Kind::Rewarded}) {
        auto a = network.createAdvert(kind, "unit", journalled(journal, "ad"));
        a->load();
        runUntil(engine.time().unscaledTime() + 1.1);
        EXPECT_EQ(journal.take(), std::vector<std::string>{c.answer}) << Advert::kindName(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Fill, AdFillTest,
                         ::testing::Values(FillCase{"Filled", "fill=1", false, "ad loaded"},
                                           FillCase{"NoFill", "fill=0", false, "ad failed to load: No fill"},
                                           FillCase{"Offline", "fill=1", true, "ad failed to load: Network error"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fill of 40 loads with fill=0.5, as a string of 1s and 0s.
std::string fillPattern(testsupport::EngineTest& t, engine::Engine& engine, std::uint64_t seed, bool gameDrawsToo) {
    // Without latency one frame per load is enough for its answer, which keeps the answers in the
    // order of the requests and gives one character each.
    LocalAdNetwork network(engine, mode("fill=0.5,latency=0"), seed);
    std::string pattern;
    std::mutex m;
    for (int i = 0; i < 40; ++i) {
        Advert::Callbacks c;
        c.onLoaded = [&] {
            std::lock_guard l(m);
            pattern += '1';
        };
        c.onFailedToLoad = [&](const std::string&) {
            std::lock_guard l(m);
            pattern += '0';
        };
        // The returned advert is dropped at once; its load has to be answered even though the
        // caller keeps no hold on it.
        network.createAdvert(Advert::Kind::Interstitial, "unit", c)->load();
        // One extra draw between loads, which would move the pattern if the network drew from the
        // engine's random source too.
        if (gameDrawsToo) engine.random().value();
        engine.runFrame(testsupport::kFrame30);
    }
    (void)t;
    return pattern;
}

TEST_F(AdNetworkTest, FillComesFromItsOwnSeededSourceSoRunsRepeat) {
    const std::string first = fillPattern(*this, engine, 42, false);
    EXPECT_EQ(first.size(), 40u);
    // A pattern of one repeated digit would make the comparisons below prove nothing, so both
    // answers must occur.
    EXPECT_NE(first.find('0'), std::string::npos);
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_EQ(fillPattern(*this, engine, 42, true), first); // the game's own draws do not shift it
    EXPECT_NE(fillPattern(*this, engine, 43, false), first);
}

struct ShowCase {
    const char* name;
    Advert::Kind kind;
    const char* mode;
    double closedAt; // seconds after the show; < 0: never shown
    std::vector<std::string> events;
};

class AdShowTest : public AdNetworkTest, public ::testing::WithParamInterface<ShowCase> {};

// The end is checked 0.05 s on either side: with countdown=3 the advert must still take the input
// 2.95 s after the show and have let it go by 3.05 s. With reward=close a rewarded advert ends 2 s
// into its 4 and reports no reward, while reward=fail never takes the input and answers with a
// single failure.
TEST_P(AdShowTest, HeadlessRunsEndShownAdvertsByThemselves) {
    const ShowCase& c = GetParam();
    LocalAdNetwork network(engine, mode(c.mode), 1);
    auto a = loaded(network, c.kind, "ad");
    const double shownAt = engine.time().unscaledTime();
    a->show();
    runFrames(1);
    if (c.closedAt < 0) {
        EXPECT_FALSE(network.takingInput());
    } else {
        EXPECT_TRUE(network.takingInput());
        runUntil(shownAt + c.closedAt - 0.05);
        EXPECT_TRUE(network.takingInput()) << "closed too early";
        runUntil(shownAt + c.closedAt + 0.05);
        EXPECT_FALSE(network.takingInput());
    }
    EXPECT_EQ(journal.take(), c.events);
    // Holds for the refused show as well: the attempt uses the advert up either way.
    EXPECT_FALSE(a->isLoaded()); // shown once
    EXPECT_FALSE(journal.anyOnMainThread);
}

INSTANTIATE_TEST_SUITE_P(
    Shows, AdShowTest,
    ::testing::Values(
        ShowCase{"Interstitial", Advert::Kind::Interstitial, "countdown=3", 3, {"ad opening", "ad closed"}},
        ShowCase{"RewardedWatched",
                 Advert::Kind::Rewarded,
                 "countdown=4,reward=watch",
                 4,
                 {"ad opening", "ad reward", "ad closed"}},
        ShowCase{
            "RewardedClosedEarly", Advert::Kind::Rewarded, "countdown=4,reward=close", 2, {"ad opening", "ad closed"}},
        ShowCase{"RewardedFailingToShow",
                 Advert::Kind::Rewarded,
                 "reward=fail",
                 -1,
                 {"ad failed to show: The advert failed to show"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A full-screen advert covers the game, which stands still behind it: game time,
// physics and timed waits hold from the frame after the show until it closes, and
// go on from where they stood. A refused show holds nothing.
TEST_F(AdNetworkTest, TheGameStandsStillBehindAFullScreenAdvert) {
    struct Case {
        const char* name;
        Advert::Kind kind;
        const char* mode;
        double heldFor; // seconds; 0 when the show is refused
    };
    const Case cases[] = {
        {"interstitial", Advert::Kind::Interstitial, "countdown=2,latency=0", 2.0},
        {"rewarded", Advert::Kind::Rewarded, "countdown=3,latency=0,reward=watch", 3.0},
        {"rewarded closed early", Advert::Kind::Rewarded, "countdown=4,latency=0,reward=close", 2.0},
        {"rewarded failing to show", Advert::Kind::Rewarded, "latency=0,reward=fail", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAdNetwork network(engine, mode(c.mode), 1);
        engine::HouseAdOverlay* overlay = engine::HouseAdOverlay::create(engine, network);
        auto a = loaded(network, c.kind, "ad");
        runFrames(1);
        const double gameBefore = engine.time().time();
        const double realBefore = engine.time().unscaledTime();
        a->show();
        runFrames(1); // the frame of the show runs on
        const double gameAtShow = engine.time().time();
        // Runs one second past the expected end. With countdown=2 about 3 s pass on the unscaled
        // clock while game time gains about 1 s; for the refused show both gain the same. The 0.1
        // s allowed below leaves room for the frames at the edges of the hold.
        runUntil(realBefore + c.heldFor + 1.0);
        const double realAfter = engine.time().unscaledTime();
        EXPECT_FALSE(network.takingInput());
        EXPECT_FALSE(engine.time().held());
        const double gameRan = engine.time().time() - gameBefore;
        EXPECT_NEAR(gameRan, (realAfter - realBefore) - c.heldFor, 0.1)
            << "game time stood still for as long as the advert was up";
        EXPECT_GT(gameAtShow, gameBefore);
        // The overlay was built on this case's network, which ends with the loop body, so it is
        // destroyed and given a frame to go while that network still lives.
        scene().destroy(&overlay->object());
        runFrames(1);
    }
}

TEST_F(AdNetworkTest, AnAdvertThatIsNotLoadedFailsToShow) {
    LocalAdNetwork network(engine, mode("fill=0"), 1);
    auto a = network.createAdvert(Advert::Kind::Rewarded, "unit", journalled(journal, "r"));
    a->load();
    // Lets the failed load answer first; take() then drops that answer, so the one event left to
    // compare comes from the show.
    runUntil(1.1);
    journal.take();
    a->show();
    runFrames(1);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"r failed to show: The advert is not loaded"});
    EXPECT_FALSE(network.takingInput());
}

// On the virtual clock the first advert loads at 0.5 s, is shown at about 0.6 and closes after its
// countdown at about 1.6. The second, requested inside that close, loads at about 2.1, before the
// run stops at 2.3. The handler calls back into the network, so the network must not hold a
// non-recursive lock of its own around the call.
TEST_F(AdNetworkTest, AHandlerMayRequestTheNextAdvertFromTheCallbackThread) {
    LocalAdNetwork network(engine, mode("countdown=1,latency=0.5"), 1);
    std::shared_ptr<Advert> next;
    std::mutex m;
    auto callbacks = journalled(journal, "first");
    // Replaces the journalled handler, so it has to write the journal line itself.
    callbacks.onClosed = [&] {
        journal.add("first closed");
        std::lock_guard l(m);
        next = network.createAdvert(Advert::Kind::Interstitial, "unit", journalled(journal, "second"));
        next->load();
    };
    auto first = network.createAdvert(Advert::Kind::Interstitial, "unit", callbacks);
    first->load();
    runUntil(0.6);
    first->show();
    runUntil(2.3);
    EXPECT_EQ(journal.take(),
              (std::vector<std::string>{"first loaded", "first opening", "first closed", "second loaded"}));
}

TEST_F(AdNetworkTest, TheBannerIsHiddenUntilShownAndSitsAtTheBottom) {
    LocalAdNetwork network(engine, mode(""), 1);
    auto banner = loaded(network, Advert::Kind::Banner, "banner");
    EXPECT_FALSE(network.screen().bannerVisible);
    // No frame runs between the calls and the checks: showing and hiding a loaded banner change
    // the screen state at once.
    banner->show();
    EXPECT_TRUE(network.screen().bannerVisible);
    EXPECT_EQ(network.screen().bannerPosition, Advert::Position::Bottom);
    EXPECT_FALSE(network.takingInput()); // a banner leaves the game its input
    banner->hide();
    EXPECT_FALSE(network.screen().bannerVisible);
}

TEST_F(AdNetworkTest, TheSameRunGivesTheSameAdvertTrace) {
    auto run = [this] {
        adTrace().clear();
        LocalAdNetwork network(engine, mode("fill=0.5,latency=0.3,countdown=1"), 9);
        for (int i = 0; i < 6; ++i) {
            auto a = network.createAdvert(i % 2 ? Advert::Kind::Rewarded : Advert::Kind::Interstitial, "u", {});
            a->load();
            runFrames(12);
            // Called whether or not the load filled, so the way refused shows behave has to repeat
            // as well.
            a->show();
            runFrames(40);
        }
        for (auto& f : adTrace()) f.erase("id"); // ids count on across networks
        // The lambda returns by value, so the first result is a copy and survives the clear() with
        // which the second run begins.
        return adTrace();
    };
    const auto first = run();
    // More than two lines for each of the six adverts on average; without this check two empty
    // traces would pass as equal.
    EXPECT_GT(first.size(), 12u);
    EXPECT_EQ(run(), first);
}

// In a window the player ends the advert; its canvas keeps the presses from the game.
class AdOverlayTest : public AdNetworkTest {
protected:
    static constexpr int kW = 540, kH = 960;
    engine::Input* input = nullptr;

    void SetUp() override {
        // The base turns headless on, so it has to run before the line that turns it off again.
        AdNetworkTest::SetUp();
        engine.setHeadless(false);
        input = &engine.system<engine::Input>();
        // tap() scales by the same two numbers, which keeps viewport points and pushed pixels in
        // step.
        input->setScreenSize(kW, kH);
    }
    // In a window the answers run alongside the frames, as a real network's do.
    void waitLoaded(Advert& a) {
        // The limit is on the real clock, because virtual time does not drive the worker thread
        // that answers. The short sleep in the loop gives that thread room to run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!a.isLoaded() && std::chrono::steady_clock::now() < giveUp) {
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(a.isLoaded());
    }
    // The centre of the painter's own rectangle, asked for with the picture's height over its
    // width, 960 / 540 or about 1.78. Taking it from the painter keeps the taps on the button if
    // its place changes.
    engine::Vec2 closeButton() const {
        const auto b = engine::HouseAdPainter::closeButton(float(kH) / float(kW));
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    // A tap at a viewport point; whether the play field saw the press during the
    // frame's updates (read by a component made after the overlay).
    bool tap(engine::Vec2 at) {
        // Made on the first tap and kept for later ones, so a test has to create its overlay
        // before it taps anything.
        if (!playField) {
            playField = scene()
                            .createObject("play field")
                            ->addComponent<testsupport::Probe>(&this->EngineTest::journal, "field");
            playField->recordUpdates = false;
            playField->onUpdate = [this] {
                // Sticks for both frames of a tap; otherwise the frame of the release would
                // overwrite what the frame of the press had seen.
                pressSeen = pressSeen || engine.system<engine::ScreenInput>().playFieldPointerPressed();
            };
        }
        pressSeen = false;
        // Points count from the bottom left, so {0.5, 0.3} becomes pixel 270, 288.
        input->pushPointerDown(at.x * kW, at.y * kH);
        runFrames(1);
        input->pushPointerUp();
        runFrames(1);
        return pressSeen;
    }
    testsupport::Probe* playField = nullptr;
    bool pressSeen = false;
};

// The close button is tapped three times with three outcomes: nothing while the two seconds run, a
// close once they are over, and a press for the game afterwards. The taps that must reach the game
// also show that the probe works, without which the checks for false would prove little.
TEST_F(AdOverlayTest, WhileAnAdvertIsUpNoPressReachesThePlayFieldAndOnlyItsCloseButtonEndsIt) {
    LocalAdNetwork network(engine, mode("countdown=2,latency=0"), 1);
    engine::HouseAdOverlay::create(engine, network);
    auto a = network.createAdvert(Advert::Kind::Interstitial, "u", {});
    a->load();
    waitLoaded(*a);
    EXPECT_TRUE(tap({0.5f, 0.3f})); // nothing up: the game's
    a->show();
    runFrames(1);
    EXPECT_FALSE(tap({0.5f, 0.3f}));
    EXPECT_FALSE(tap(closeButton())); // too early to close an interstitial
    EXPECT_TRUE(network.takingInput());
    runUntil(engine.time().unscaledTime() + 2.1);
    EXPECT_TRUE(network.takingInput()); // no one closed it: a window waits for the player
    EXPECT_FALSE(tap(closeButton()));   // the tap that closes it is the advert's too
    EXPECT_FALSE(network.takingInput());
    EXPECT_TRUE(tap(closeButton())); // the next tap there is the game's again
}

TEST_F(AdOverlayTest, TheBackKeyIsTheCloseButtonAndTheGameDoesNotHearIt) {
    LocalAdNetwork network(engine, mode("countdown=1,latency=0"), 1);
    engine::HouseAdOverlay::create(engine, network);
    auto a = network.createAdvert(Advert::Kind::Interstitial, "u", {});
    a->load();
    waitLoaded(*a);
    // Never reset, so the one check after the close covers both earlier presses. The probe that
    // sets it is made after the overlay, as in tap().
    bool backSeen = false;
    auto* field =
        scene().createObject("play field")->addComponent<testsupport::Probe>(&this->EngineTest::journal, "field");
    field->recordUpdates = false;
    field->onUpdate = [&] {
        backSeen = backSeen || engine.system<engine::ScreenInput>().playFieldKeyPressed(engine::Key::Escape);
    };
    auto back = [&] {
        input->pushKey(engine::Key::Escape, true);
        runFrames(1);
        input->pushKey(engine::Key::Escape, false);
        runFrames(1);
    };
    a->show();
    runFrames(1);
    back(); // too early for an interstitial, as for the button
    EXPECT_TRUE(network.takingInput());
    runUntil(engine.time().unscaledTime() + 1.1);
    back();
    EXPECT_FALSE(network.takingInput());
    EXPECT_FALSE(backSeen) << "the back key that closed the advert is the advert's";
    back(); // the next one is the game's again
    EXPECT_TRUE(backSeen);
}

// A rewarded advert can be closed from the start, unlike an interstitial, so the first tap ends it
// with most of its three seconds left.
TEST_F(AdOverlayTest, ClosingARewardedAdvertBeforeItsCountdownIsACancel) {
    LocalAdNetwork network(engine, mode("countdown=3,latency=0"), 1);
    engine::HouseAdOverlay::create(engine, network);
    auto a = network.createAdvert(Advert::Kind::Rewarded, "u", {});
    a->load();
    waitLoaded(*a);
    a->show();
    runFrames(3);
    EXPECT_FALSE(tap(closeButton()));
    EXPECT_FALSE(network.takingInput());
    // Starts as true so that a trace without a close line fails too.
    bool rewarded = true;
    for (const auto& f : adTrace())
        if (f["event"] == "close") rewarded = f["rewarded"];
    EXPECT_FALSE(rewarded);
}

TEST_F(AdOverlayTest, ATapOnTheBannerOpensIt) {
    LocalAdNetwork network(engine, mode("latency=0"), 1);
    engine::HouseAdOverlay::create(engine, network);
    auto banner = network.createAdvert(Advert::Kind::Banner, "u", {});
    banner->load();
    waitLoaded(*banner);
    banner->show();
    runFrames(1);
    adTrace().clear();
    // 0.04 of the height lies inside the strip, and the press and release of one tap must make a
    // single click.
    tap({0.5f, 0.04f});
    EXPECT_EQ(adEvents("click"), 1u);
    adTrace().clear();
    tap({0.5f, 0.2f}); // above the strip
    EXPECT_EQ(adEvents("click"), 0u);
}

} // namespace
