/*
 * Runs the controller against local service objects and judges it by what they leave behind:
 * traced events, log lines and stored achievements. Apart from the test of the on-demand instance,
 * a test first puts the services it needs into the shared table, then creates the controller and
 * runs a frame so that it starts up. Answers that come later, such as the dependency check and the
 * sign-in, are given time to arrive before the results are read. Two parameterised suites vary how
 * the check and the sign-in end.
 */
#include <gtest/gtest.h>

#include "GameServicesFixture.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/LocalAppServices.h"
#include "platform/sdk/LocalAttribution.h"
#include "platform/sdk/LocalGameAnalytics.h"
#include "platform/sdk/LocalGameService.h"
#include "platform/sdk/LocalSocialPlatform.h"
#include "services/SDKController.h"

using engine::AppServices;
using nlohmann::json;

namespace {

class SDKControllerTest : public testsupport::GameServicesTest {
protected:
    // The fixture owns the services, while the shared `services` table gets plain pointers to
    // them. They must therefore outlive whatever still reaches them through the table. A test that
    // calls neither helper below leaves them all null.
    std::unique_ptr<engine::LocalSocialPlatform> social;
    std::unique_ptr<engine::LocalAppServices> appServices;
    std::unique_ptr<engine::LocalGameAnalytics> gameAnalytics;
    std::unique_ptr<engine::LocalAttribution> attribution;
    std::unique_ptr<engine::LocalGameService> gameService;

    // Call this before the controller's first frame, because start-up already uses these services.
    // `status` is the answer that the dependency check of the app services will give; the other
    // three services are set up the same way for every caller.
    void withAnalytics(AppServices::DependencyStatus status = AppServices::DependencyStatus::Available) {
        social = std::make_unique<engine::LocalSocialPlatform>(engine, "");
        appServices = std::make_unique<engine::LocalAppServices>(engine, "", status);
        gameAnalytics = std::make_unique<engine::LocalGameAnalytics>(&engine, "");
        attribution = std::make_unique<engine::LocalAttribution>(&engine, "");
        services.social = social.get();
        services.appServices = appServices.get();
        services.gameAnalytics = gameAnalytics.get();
        services.attribution = attribution.get();
    }
    // `declared` holds the achievement ids the service will list after a sign-in: one id leads to
    // "Got 1 achievements", an empty list to "no achievements found".
    void withGameService(bool offline, std::vector<std::string> declared) {
        gameService = std::make_unique<engine::LocalGameService>(engine, *store, offline, std::move(declared));
        services.gameService = gameService.get();
    }
    // The key and the package are set after the component is added but before a frame has run.
    // Start-up must read them no earlier than that: the start-up test finds both values in the
    // traced attribution calls.
    SDKController* makeController() {
        auto* c = scene().createObject("SDKController")->addComponent<SDKController>();
        c->APPSFLYER_SDK_KEY = "dev-key";
        c->APPSFLYER_PACKAGE_ANDROID = "org.sunnyside.game";
        return c;
    }
    // Releases the services in the reverse of the order in which the helpers create them.
    // Resetting an empty pointer does nothing, so tests that made only one group, or none, can
    // share this.
    void stopServices() override {
        gameService.reset();
        attribution.reset();
        gameAnalytics.reset();
        appServices.reset();
        social.reset();
    }
    // Filters by service as well as by event name, because one call on the controller can leave
    // the same event with two services and each has to be counted alone.
    std::vector<json> appEvents(const char* service, const char* name) {
        return traced("analytics", {{"service", service}, {"name", name}});
    }
    // The log lines of the sign-in, in order.
    static std::vector<std::string> texts(const engine::LogCapture& log) {
        std::vector<std::string> out;
        for (const auto& l : log.lines()) out.push_back(l.text);
        return out;
    }
};

struct DependencyCase {
    const char* name;
    AppServices::DependencyStatus status;
    // Whether the event sent after the check had time to answer arrives, and also the value
    // IsFirebaseReady must have by then.
    bool reachesAppServicesLater;
    const char* error; // logged when the check fails
};

class SDKDependencyTest : public SDKControllerTest, public ::testing::WithParamInterface<DependencyCase> {};

// Sends the same event twice, with stage 1 before the check has answered and stage 2 after it. The
// social platform must get both. The app services get at most the second: with Available their
// list has one entry, stage "2", which shows that the early event was dropped for them and not
// queued until the check succeeded.
TEST_P(SDKDependencyTest, AppEventsReachTheAppServicesOnlyOnceTheirCheckHasSucceeded) {
    const DependencyCase& c = GetParam();
    withAnalytics(c.status);
    engine::LogCapture log;
    SDKController* sdk = makeController();
    runFrames(1);
    sdk->SendFacebookAnalytic("CompleteStart", "stage", 1);
    EXPECT_FALSE(sdk->IsFirebaseReady.load());
    runFor(1.0); // the check answers on its worker thread
    sdk->SendFacebookAnalytic("CompleteStart", "stage", 2);

    const auto social = appEvents("social", "CompleteStart");
    ASSERT_EQ(social.size(), 2u);
    EXPECT_EQ(social[0]["parameters"], json({{"stage", 1}})) << "the value stays an integer";
    EXPECT_EQ(social[1]["parameters"], json({{"stage", 2}}));
    const auto app = appEvents("app_services", "CompleteStart");
    EXPECT_EQ(sdk->IsFirebaseReady.load(), c.reachesAppServicesLater);
    if (c.reachesAppServicesLater) {
        ASSERT_EQ(app.size(), 1u);
        EXPECT_EQ(app[0]["parameters"], json({{"stage", "2"}})) << "the app services get its decimal text";
        // A successful check must also be a quiet one, so any error line fails the case, whatever
        // its text.
        for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::Log::Level::Error) << line.text;
    } else {
        EXPECT_TRUE(app.empty());
        EXPECT_TRUE(log.contains(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, SDKDependencyTest,
    ::testing::Values(DependencyCase{"Available", AppServices::DependencyStatus::Available, true, ""},
                      DependencyCase{"Missing", AppServices::DependencyStatus::UnavailableMissing, false,
                                     "Could not resolve all Firebase dependencies: UnavailableMissing"},
                      DependencyCase{"Other", AppServices::DependencyStatus::UnavailableOther, false,
                                     "Could not resolve all Firebase dependencies: UnavailableOther"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SDKControllerTest, StartUpSetsUpTheServicesInOrder) {
    withAnalytics();
    // Starts from a rate other than 30, so that the check after the frame can only pass if the
    // controller changed it.
    engine.setTargetFrameRate(60);
    SDKController* sdk = makeController();
    runFrames(1);
    EXPECT_EQ(engine.targetFrameRate(), 30);
    EXPECT_TRUE(sdk->object().survivesSceneLoads());
    EXPECT_TRUE(gameAnalytics->initialized());
    EXPECT_TRUE(attribution->initialized());

    std::vector<std::string> calls;
    for (const auto& e : traced("analytics", {{"service", "attribution"}})) calls.push_back(e["event"]);
    // The whole list is compared, so a missing, repeated or reordered call fails. The key, the
    // debug flag and the app id must all be set before initialize.
    EXPECT_EQ(calls, (std::vector<std::string>{"set_developer_key", "set_debug", "set_app_id", "initialize"}));
    const auto init = traced("analytics", {{"service", "attribution"}, {"event", "initialize"}});
    ASSERT_EQ(init.size(), 1u);
    // The callback object is the name of the scene object that carries the controller, as
    // makeController creates it; renaming it there changes this value.
    EXPECT_EQ(init[0]["parameters"], json({{"key", "dev-key"}, {"callback_object", "SDKController"}}));
    EXPECT_EQ(traced("analytics", {{"service", "attribution"}, {"event", "set_app_id"}})[0]["parameters"],
              json({{"app_id", "org.sunnyside.game"}}));

    runFrames(1); // the social platform's initialisation answers on the main thread
    EXPECT_TRUE(social->isInitialized());
    EXPECT_EQ(traced("analytics", {{"service", "social"}, {"event", "activate_app"}}).size(), 1u);
}

struct SignInCase {
    const char* name;
    bool offline;
    std::vector<std::string> declared;
    // The complete log of the sign-in in order, so one extra line fails the case as surely as a
    // missing one.
    std::vector<std::string> lines;
    bool completed;
};

class SDKSignInTest : public SDKControllerTest, public ::testing::WithParamInterface<SignInCase> {};

// Reporting does not depend on the listing. In NoAchievementsListed the service declares nothing
// and an error is logged, yet Achievement01 is still reported and stored as completed. Offline
// stops at the failed authentication, with a single line and nothing completed.
TEST_P(SDKSignInTest, ASuccessfulSignInReportsTheAchievementComplete) {
    const SignInCase& c = GetParam();
    withGameService(c.offline, c.declared);
    SDKController* sdk = makeController();
    runFrames(1);
    // Capturing starts after the first frame, which keeps start-up messages out of the exact
    // comparison below.
    engine::LogCapture log;
    sdk->LoginSocial();
    runFor(1.5);
    EXPECT_EQ(texts(log), c.lines);
    const auto stored = gameService->storedAchievements();
    // The emptiness check has to come first because stored[0] is read next; an empty list counts
    // as not completed.
    const bool completed = !stored.empty() && stored[0].id == "Achievement01" && stored[0].completed;
    EXPECT_EQ(completed, c.completed);
}

INSTANTIATE_TEST_SUITE_P(
    SignIns, SDKSignInTest,
    ::testing::Values(SignInCase{"SignedIn",
                                 false,
                                 {"Achievement01"},
                                 {"Authenticated, checking achievements", "Got 1 achievements",
                                  "Successfully reported achievement progress"},
                                 true},
                      SignInCase{"NoAchievementsListed",
                                 false,
                                 {},
                                 {"Authenticated, checking achievements", "Error: no achievements found",
                                  "Successfully reported achievement progress"},
                                 true},
                      SignInCase{"Offline", true, {"Achievement01"}, {"Failed to authenticate"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SDKControllerTest, SigningInAgainWhileSignedInDoesNothing) {
    withGameService(false, {"Achievement01"});
    SDKController* sdk = makeController();
    runFrames(1);
    sdk->LoginSocial();
    runFor(1.5);
    // Without a finished first sign-in the second call would not be a repeat, and the counts below
    // would prove nothing.
    ASSERT_TRUE(gameService->localUserAuthenticated());
    sdk->LoginSocial();
    runFor(1.5);
    // Both counts cover the two LoginSocial calls together: one sign-in and one report, so the
    // second call reached neither step.
    EXPECT_EQ(traced("game_service", {{"event", "sign_in"}}).size(), 1u);
    EXPECT_EQ(traced("game_service", {{"event", "report"}}).size(), 1u);
}

// The first call creates an object named "SDKController" with the component; the second must find
// that one again, leaving a count of 1.
TEST_F(SDKControllerTest, InstanceMakesOneControllerWhenTheSceneHasNone) {
    SDKController* first = SDKController::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "SDKController");
    EXPECT_EQ(SDKController::Instance(), first);
    EXPECT_EQ(scene().count<SDKController>(), 1);
}

} // namespace
