/*
 * Tests how the ads manager paces interstitials, pays out rewarded adverts and holds the sound,
 * running it beside the SDK controller on a local ad network. launch() builds the network, the
 * game analytics and the social platform, hands them to the game services and only then makes the
 * components. Results are read from the manager's fields, the sound's pause state and the trace.
 * Several tests call an advert's callbacks from a thread of their own, because their timing
 * against the frames decides the outcome: a reward or a close only leaves a note, and the next
 * frame acts on it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "GameServicesFixture.h"
#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/sdk/AdMode.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/LocalGameAnalytics.h"
#include "platform/sdk/LocalSocialPlatform.h"
#include "platform/ui/Canvas.h"
#include "screens/UIGameplay.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"

using engine::AudioSystem;
using nlohmann::json;

namespace {

// The ads manager on the local ad network, with the analytics it reports shows to.
class AdsManagerTest : public testsupport::GameServicesTest {
public:
    // Public, like the rest of the fixture, because the case tables below reach the manager and
    // the counters through lambdas that are handed the fixture from outside.
    std::unique_ptr<engine::LocalAdNetwork> network;
    std::unique_ptr<engine::LocalGameAnalytics> gameAnalytics;
    std::unique_ptr<engine::LocalSocialPlatform> social;
    AdsManager* ads = nullptr;
    int earned = 0;
    int cancelled = 0;

    // Makes the network, then the scene's controller with its ads manager, and runs
    // until the first adverts have answered.
    void launch(const std::string& modeText) {
        engine::AdMode mode;
        std::string error;
        ASSERT_TRUE(engine::AdMode::parse(modeText, mode, error)) << error;
        network = std::make_unique<engine::LocalAdNetwork>(engine, mode, 7);
        gameAnalytics = std::make_unique<engine::LocalGameAnalytics>(&engine, "");
        social = std::make_unique<engine::LocalSocialPlatform>(engine, "");
        // The services get bare pointers while the fixture owns the objects. They are set before
        // the components are made, so whatever those start at creation already finds them.
        services.ads = network.get();
        services.gameAnalytics = gameAnalytics.get();
        services.social = social.get();

        engine::SceneObject* holder = scene().createObject("SDKController");
        SDKController* sdk = holder->addComponent<SDKController>();
        ads = holder->addComponent<AdsManager>();
        ads->APP_ID_ANDROID = "app";
        ads->BANNER_ANDROID = "banner-unit";
        ads->INTERSTITIAL_ANDROID = "interstitial-unit";
        ads->REWARDED_VIDEO_ANDROID = "rewarded-unit";
        sdk->adsManager = ads->ref<AdsManager>();
        // For latency=0.1 this runs 0.2 s, enough for the adverts requested at start-up to answer.
        runFor(mode.latency + 0.1);
    }
    // launch() put bare pointers to these objects in the services, so nothing may use them once
    // this has run.
    void stopServices() override {
        network.reset();
        social.reset();
        gameAnalytics.reset();
    }

    // Counts from the start of the test, adverts of launch() included, so a test that cares about
    // a single step compares with an earlier value.
    std::size_t count(const char* event, const char* advert) {
        return traced("ad", {{"event", event}, {"advert", advert}}).size();
    }
    void showRewarded() {
        ads->ShowRewardedVideo([this] { ++earned; }, [this] { ++cancelled; });
    }
};

struct PacingCase {
    const char* name;
    std::vector<bool> wins;   // one interstitial opportunity each
    std::vector<int> shownAt; // 1-based opportunities that show
};

class AdsPacingTest : public AdsManagerTest, public ::testing::WithParamInterface<PacingCase> {};

// Wins and losses share one count. A win shows when it reaches a multiple of 3, a loss when it
// reaches a multiple of 6. In LossLossWinLossLossLoss the win is number 3 and shows, losses 4 and
// 5 do not, and loss 6 does. In OneCountServesWinsAndLosses number 3 is a loss and passes without
// a show, so the first advert comes with the win at 6.
TEST_P(AdsPacingTest, ALoadedInterstitialShowsOnEveryThirdWinCountAndEverySixthLossCount) {
    const PacingCase& c = GetParam();
    launch("latency=0.1,countdown=0.2");
    StageManager::Instance()->currentStage = 4;
    engine::LogCapture log;
    std::vector<int> shown;
    for (std::size_t i = 0; i < c.wins.size(); ++i) {
        // An attempt without a loaded advert would not count as an opportunity and would shift the
        // later ones.
        ASSERT_TRUE(ads->IsLoadedInterstitial()) << "opportunity " << i + 1;
        const std::size_t before = count("show", "interstitial");
        ads->ShowInterstitial(c.wins[i]);
        // No frame has run since the call, so the show line has to be in the trace by the time
        // ShowInterstitial() returns.
        if (count("show", "interstitial") > before) shown.push_back(static_cast<int>(i) + 1);
        // The 0.2 s countdown and the 0.1 s latency fit well within this.
        runFor(0.6); // closes after its countdown; the next one loads
    }
    EXPECT_EQ(shown, c.shownAt);
    EXPECT_EQ(ads->intCount, static_cast<int>(c.wins.size()));
    EXPECT_EQ(
        traced("analytics", {{"service", "game_analytics"}, {"event", "design"}, {"name", "ShowInterstitial"}}).size(),
        c.shownAt.size());
    // The social service gets its own report of each show, carrying the stage set above.
    const auto appEvents = traced("analytics", {{"service", "social"}, {"name", "ShowInterstitial"}});
    ASSERT_EQ(appEvents.size(), c.shownAt.size());
    for (const auto& e : appEvents) EXPECT_EQ(e["parameters"], json({{"stage", 4}}));
    EXPECT_EQ(log.count("ShowInter"), static_cast<int>(c.shownAt.size()));
}

INSTANTIATE_TEST_SUITE_P(
    FromLaunch, AdsPacingTest,
    ::testing::Values(PacingCase{"LossLossWinLossLossLoss", {false, false, true, false, false, false}, {3, 6}},
                      PacingCase{"ThreeWins", {true, true, true}, {3}},
                      PacingCase{"SixLosses", {false, false, false, false, false, false}, {6}},
                      PacingCase{"OneCountServesWinsAndLosses", {true, true, false, true, true, true}, {6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, TheSoundHoldsWhileAnInterstitialIsUpAndReturnsOnTheFrameItCloses) {
    launch("latency=0.1,countdown=0.5");
    // With two already counted, the next win is the third and shows.
    ads->intCount = 2;
    ads->ShowInterstitial(true);
    ASSERT_EQ(count("show", "interstitial"), 1u);
    EXPECT_TRUE(AudioSystem::paused());
    // Goes frame by frame and stops on the one that traces the close, so the check after the loop
    // sees the sound before another frame could release it. The 2 s limit ends the loop if no
    // close comes.
    while (count("close", "interstitial") == 0 && engine.time().unscaledTime() < 2) {
        EXPECT_TRUE(AudioSystem::paused());
        runFrames(1);
    }
    ASSERT_EQ(count("close", "interstitial"), 1u);
    EXPECT_FALSE(AudioSystem::paused());
    runFor(0.2);
    EXPECT_TRUE(ads->IsLoadedInterstitial()) << "a closed interstitial requests the next one";
}

struct NotLoadedCase {
    const char* name;
    const char* advert;
    // Takes the fixture as an argument, since the table is built before any fixture exists.
    std::function<void(AdsManagerTest&)> call;
    bool liftsSound; // a show attempt gives the sound back; a readiness query leaves it
};

class AdsWithoutFillTest : public AdsManagerTest, public ::testing::WithParamInterface<NotLoadedCase> {};

TEST_P(AdsWithoutFillTest, EveryAttemptRequestsAFreshAdvertAndNothingShowsOrCounts) {
    const NotLoadedCase& c = GetParam();
    launch("fill=0,latency=0.1");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Paused by hand, so the last check can tell an attempt that gives the sound back from a
        // query that leaves it alone.
        AudioSystem::setPaused(true);
        const std::size_t loads = count("load", c.advert);
        c.call(*this);
        EXPECT_EQ(count("load", c.advert), loads + 1) << "attempt " << attempt;
        // Outlasts the 0.1 s latency, so the failed request is over before the next attempt.
        runFor(0.3);
    }
    EXPECT_EQ(ads->intCount, 0);
    EXPECT_EQ(count("show", c.advert), 0u);
    // Neither action runs: a rewarded show that never began is not a cancel.
    EXPECT_EQ(earned + cancelled, 0);
    EXPECT_EQ(AudioSystem::paused(), !c.liftsSound);
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, AdsWithoutFillTest,
    ::testing::Values(
        NotLoadedCase{"Interstitial", "interstitial", [](AdsManagerTest& t) { t.ads->ShowInterstitial(true); }, true},
        NotLoadedCase{
            "RewardedShow", "rewarded",
            [](AdsManagerTest& t) { t.ads->ShowRewardedVideo([&t] { ++t.earned; }, [&t] { ++t.cancelled; }); }, true},
        NotLoadedCase{"RewardedReadiness", "rewarded",
                      [](AdsManagerTest& t) { EXPECT_FALSE(t.ads->IsRewardedVideoReady()); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct OrderCase {
    const char* name;
    bool rewardFirst;
};

class AdsRewardOrderTest : public AdsManagerTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(AdsRewardOrderTest, RewardAndCloseBeforeTheNextFrameRunTheEarnActionOnce) {
    // A countdown of 600 s keeps the network from ending the advert itself, so the only reports
    // are the two made by hand below.
    launch("latency=0.1,countdown=600");
    ASSERT_TRUE(ads->IsRewardedVideoReady());
    showRewarded();
    runFrames(1);
    // This load() reads the manager's atomic pointer and requests nothing. The copy keeps the
    // advert alive for the thread that calls its handlers.
    const auto advert = ads->rewardedVideo.load();
    ASSERT_TRUE(advert);
    // The network reports both on its own thread, in this order, between two frames.
    std::thread network([&] {
        const auto& cb = advert->callbacks();
        if (GetParam().rewardFirst) {
            cb.onEarnedReward();
            cb.onClosed();
        } else {
            cb.onClosed();
            cb.onEarnedReward();
        }
    });
    // After the join both reports are in and no frame has run. The next frame therefore sees
    // reward and close together, which is why even CloseThenReward counts as earned.
    network.join();
    EXPECT_EQ(earned + cancelled, 0) << "nothing runs inside the network's handlers";
    EXPECT_TRUE(AudioSystem::paused());
    runFrames(1);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(AudioSystem::paused());
    // More frames must not run the action again, and the claim must be used up, or it would carry
    // over to the close of the next advert.
    runFrames(10);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(ads->claimRewarded.load());
}

INSTANTIATE_TEST_SUITE_P(Orders, AdsRewardOrderTest,
                         ::testing::Values(OrderCase{"RewardThenClose", true}, OrderCase{"CloseThenReward", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The close is pressed first and its frame runs the cancel action. The reward that arrives
// afterwards only sets claimRewarded. The second advert is closed long before its 600 s are over,
// yet its earn action runs, because the claim belongs to the manager and not to one advert.
TEST_F(AdsManagerTest, ARewardReportedAfterTheCancelFrameMakesTheNextCloseCountAsEarned) {
    launch("latency=0.1,countdown=600");
    ASSERT_TRUE(ads->IsRewardedVideoReady());
    showRewarded();
    runFrames(1);
    // Kept because the manager moves on to a new advert after the close, while the late reward
    // must come from this one.
    const auto first = ads->rewardedVideo.load();
    ASSERT_TRUE(network->pressClose());
    runFrames(1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(earned, 0);

    std::thread late([&] { first->callbacks().onEarnedReward(); });
    late.join();
    runFrames(1);
    EXPECT_EQ(earned, 0) << "a reward alone runs nothing";
    EXPECT_TRUE(ads->claimRewarded.load());

    runFor(0.2);
    ASSERT_TRUE(ads->IsRewardedVideoReady());
    int earnedSecond = 0, cancelledSecond = 0;
    ads->ShowRewardedVideo([&] { ++earnedSecond; }, [&] { ++cancelledSecond; });
    runFrames(1);
    ASSERT_TRUE(network->pressClose());
    runFrames(1);
    EXPECT_EQ(earnedSecond, 1);
    EXPECT_EQ(cancelledSecond, 0);
    // Still the one cancel from the first show: the second close runs only the actions passed with
    // the second show.
    EXPECT_EQ(cancelled, 1);
}

struct EndCase {
    const char* name;
    const char* mode;
    int earned;
    int cancelled;
};

class AdsRewardEndTest : public AdsManagerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AdsRewardEndTest, HowTheAdvertEndsDecidesTheActionAndTheSoundComesBack) {
    const EndCase& c = GetParam();
    launch(std::string("latency=0.1,countdown=0.5,") + c.mode);
    ASSERT_TRUE(ads->IsRewardedVideoReady());
    const std::size_t loads = count("load", "rewarded");
    showRewarded();
    // No frame has run since the call, so the sound is held from the call itself, even in the case
    // whose show then fails.
    EXPECT_TRUE(AudioSystem::paused());
    // Covers the 0.5 s countdown and the 0.1 s latency of the request that follows, so the next
    // advert is ready at the end.
    runFor(1.0);
    EXPECT_EQ(earned, c.earned);
    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_FALSE(AudioSystem::paused());
    EXPECT_EQ(count("load", "rewarded"), loads + 1) << "the next rewarded advert is requested";
    EXPECT_TRUE(ads->IsRewardedVideoReady());
}

INSTANTIATE_TEST_SUITE_P(Ends, AdsRewardEndTest,
                         ::testing::Values(EndCase{"WatchedToTheEnd", "reward=watch", 1, 0},
                                           EndCase{"ClosedEarly", "reward=close", 0, 1},
                                           // Ends like a close without the reward: the help undoes its pause.
                                           EndCase{"FailedToShow", "reward=fail", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, TheBannerStaysHiddenAfterStartUpUntilShown) {
    launch("latency=0.1");
    // Without a filled banner the hidden state checked next would prove nothing.
    EXPECT_EQ(count("fill", "banner"), 1u);
    EXPECT_FALSE(network->screen().bannerVisible);
    ads->ShowBanner();
    EXPECT_TRUE(network->screen().bannerVisible);
    EXPECT_EQ(network->screen().bannerPosition, engine::Advert::Position::Bottom);
    ads->HideBanner();
    EXPECT_FALSE(network->screen().bannerVisible);
}

TEST_F(AdsManagerTest, NoHandlerReachesAManagerThatHasGone) {
    launch("latency=0.1");
    // Starts after launch(), whose adverts have answered by then, so a line caught here could only
    // come from the two requests below.
    engine::LogCapture log;
    ads->RequestInterstitial();
    ads->RequestRewardedVideo();
    scene().destroy(ads);
    // Both requests are still open when the manager goes, and this runs well past their 0.1 s
    // latency.
    runFor(0.5);
    EXPECT_EQ(log.count("HandleAdLoaded event received"), 0);
}

// While a rewarded advert is up the sound stays held, whatever else ends meanwhile:
// an interstitial whose show is refused lets go only of its own hold. Nor does an
// interstitial opportunity then count: its show would be refused, so neither the
// turn nor the "ShowInterstitial" report is used up.
TEST_F(AdsManagerTest, ARewardedAdvertOnScreenKeepsTheSoundHeldAndTheInterstitialTurn) {
    launch("latency=0.1,countdown=1,reward=watch");
    ASSERT_TRUE(ads->IsRewardedVideoReady());
    // The next win would be the third and would show, so only the advert on screen can hold it
    // back.
    ads->intCount = 2;
    showRewarded();
    runFrames(1);
    ASSERT_TRUE(network->takingInput());
    ads->ShowInterstitial(true);
    EXPECT_EQ(ads->intCount, 2) << "not counted while an advert is on screen";
    EXPECT_EQ(count("show", "interstitial"), 0u);
    const auto interstitial = ads->interstitial.load();
    ASSERT_TRUE(interstitial);
    // The refusal is reported by hand, as the manager did not ask for this show.
    std::thread refused([&] { interstitial->callbacks().onFailedToShow("Another advert is showing"); });
    refused.join();
    runFrames(2);
    EXPECT_TRUE(AudioSystem::paused()) << "the rewarded advert is still up";
    // Past the one-second countdown, so the rewarded advert has ended by itself and paid.
    runFor(1.2);
    EXPECT_FALSE(network->takingInput());
    EXPECT_FALSE(AudioSystem::paused()) << "the sound returns once no advert is up";
    EXPECT_EQ(earned, 1);

    ads->ShowInterstitial(true);
    EXPECT_EQ(ads->intCount, 3);
    EXPECT_EQ(count("show", "interstitial"), 1u) << "the kept turn shows now";
    EXPECT_EQ(
        traced("analytics", {{"service", "game_analytics"}, {"event", "design"}, {"name", "ShowInterstitial"}}).size(),
        1u);
}

// A request replaces the rewarded advert; a late "failed to load" of the replaced
// one must not drop the newer one that filled.
TEST_F(AdsManagerTest, LateLoadAnswersOfAReplacedAdvertAreIgnored) {
    launch("latency=0.1");
    // Holding on to the replaced advert keeps its handlers callable and its address from being
    // reused, on which the pointer comparisons below rely.
    const auto replaced = ads->rewardedVideo.load();
    ASSERT_TRUE(replaced);
    ads->RequestRewardedVideo();
    runFor(0.2);
    const auto current = ads->rewardedVideo.load();
    ASSERT_TRUE(current && current != replaced);
    std::thread late([&] { replaced->callbacks().onFailedToLoad("No fill"); });
    late.join();
    runFrames(1);
    EXPECT_EQ(ads->rewardedVideo.load(), current);
    // IsRewardedVideoReady() requests an advert when it has none, so an unchanged count shows that
    // the filled one was still in place.
    const std::size_t loads = count("load", "rewarded");
    EXPECT_TRUE(ads->IsRewardedVideoReady());
    EXPECT_EQ(count("load", "rewarded"), loads) << "no new request piles up";

    // The current advert's own failure still drops it.
    std::thread own([&] { current->callbacks().onFailedToLoad("No fill"); });
    own.join();
    // No frame runs in between: the failed load drops the pointer inside the handler.
    EXPECT_FALSE(ads->rewardedVideo.load());
}

// The skip-level help of the game's own gameplay screen: a reward that comes once
// the stage it was asked on is over wins nothing (it would win the stage after).
TEST_F(AdsManagerTest, ASkipLevelRewardForAStageThatHasEndedWinsNoOtherStage) {
    engine::ResourceStore assets(engine, SUNNYSIDE_SOURCE_ASSETS);
    // The store is a local of this test, so the pointer set here has to be cleared before the body
    // ends.
    engine::ResourceStore::setCurrent(&assets);
    launch("latency=0.1,countdown=1,reward=watch");
    engine::SceneObject* canvas = scene().createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    engine::Template* t = assets.findTemplate("Prefabs/UI/InGame");
    ASSERT_NE(t, nullptr);
    UIGameplay* screen = t->instantiate(canvas, true)->getComponent<UIGameplay>();
    ASSERT_NE(screen, nullptr);
    runFrames(1);
    StageManager::Instance()->currentStage = 1;
    ASSERT_TRUE(ads->IsRewardedVideoReady());
    screen->SkipLevel();
    runFrames(1);
    ASSERT_TRUE(network->takingInput()) << "the help's advert is up";
    StageManager::Instance()->currentStage = 2; // the stage it was asked on is over
    // Longer than the one-second countdown, so the advert is watched to its end and the checks
    // below are about a reward that came for stage 1 while stage 2 was current.
    runFor(1.5);
    EXPECT_FALSE(network->takingInput());
    EXPECT_EQ(traced("analytics", {{"name", "Success Watch Rewarded Ads Skip Level"}}).size(), 0u);
    EXPECT_FALSE(GameManager::Instance()->isGameEnded) << "no stage was finished";
    // Done here and not left to the fixture: the store goes with this body, before the fixture
    // tears down, and the screen made from its template must not outlast it.
    engine.shutdown();
    engine::ResourceStore::setCurrent(nullptr);
}

} // namespace
