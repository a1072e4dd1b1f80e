/*
 * Starts the social, app-service, analytics and attribution SDKs, forwards game events to them,
 * and runs sign-in and cross-promotion. awake restores the stored app list and begins a download
 * before it sets up the SDKs; start then configures analytics and attribution. Platform services
 * are looked up at each use and may be null, in which case the step is skipped. The list passes
 * from settings or the server through B_Apps into `cpApps`, from which ShowCPVideo picks an app
 * for the panel.
 */
#include "services/SDKController.h"

#include <nlohmann/json.hpp>

#include "foundation/QAV.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/AppServices.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/HttpClient.h"
#include "platform/sdk/PlatformServices.h"
#include "platform/sdk/SocialPlatform.h"
#include "platform/storage/Settings.h"
#include "services/AdsManager.h"
#include "services/CPVideo.h"

namespace {
const bool registered = engine::ComponentRegistry::define<SDKController>("SDKController")
                            .field("adsManager", &SDKController::adsManager)
                            .field("APPSFLYER_SDK_KEY", &SDKController::APPSFLYER_SDK_KEY)
                            .field("APPSFLYER_PACKAGE_ANDROID", &SDKController::APPSFLYER_PACKAGE_ANDROID)
                            .field("cpVideo", &SDKController::cpVideo)
                            .field("urlAds", &SDKController::urlAds)
                            .field("packageApp", &SDKController::packageApp);

engine::PlatformServices& services() { return engine::PlatformServices::current(); }
} // namespace

// Looks in three places in turn: the cached reference, the current scene, then a newly created
// object. The scene search finds a controller whose awake has not yet filled the cache, which
// avoids creating a second one.
SDKController* SDKController::Instance() {
    if (SDKController* cached = instance.get()) return cached;
    engine::Scene& scene = engine::Engine::current().scene();
    SDKController* found = scene.findFirst<SDKController>();
    if (!found) found = scene.createObject("SDKController")->addComponent<SDKController>();
    instance = found->ref<SDKController>();
    return found;
}

// Start-up ---------------------------------------------------------------------

void SDKController::awake() {
    // The first controller to register stays the shared one; a later one does not displace it
    // while it lives.
    if (!instance.get()) instance = ref<SDKController>();
    // The run's --cp-url, when given, names the cross-promotion server.
    if (const std::string& url = services().crossPromotionUrl; !url.empty()) urlAds = url;
    // Init starts the download, which builds its request from `urlAds`, so the override above has
    // to come first.
    Init();
    object().setSurvivesSceneLoads(true);
    engine().setTargetFrameRate(30);

    // The callbacks below can come after this object has gone, so they hold a Ref and check it
    // before each call.
    const engine::Ref<SDKController> self = ref<SDKController>();
    if (engine::SocialPlatform* social = services().social) {
        if (social->isInitialized()) {
            social->activateApp();
        } else {
            social->initialize(
                [self] {
                    if (SDKController* c = self.get()) c->InitCallback();
                },
                [self](bool isGameShown) {
                    if (SDKController* c = self.get()) c->OnGameVisibility(isGameShown);
                });
        }
    }

    if (engine::AppServices* app = services().appServices) {
        // Answers on the service's worker thread: only the flag and a log line.
        const std::weak_ptr<SDKController> weak = std::static_pointer_cast<SDKController>(shared_from_this());
        // On another thread a checked pointer could still die during use. Locking the weak pointer
        // keeps the controller alive until the callback returns, and the atomic flag carries the
        // result to SendFirebaseAnalytics.
        app->checkDependencies([weak](engine::AppServices::DependencyStatus status) {
            const auto c = weak.lock();
            if (!c) return;
            if (status == engine::AppServices::DependencyStatus::Available) {
                c->IsFirebaseReady.store(true);
            } else {
                c->IsFirebaseReady.store(false);
                QAV::LogError(std::string("Could not resolve all Firebase dependencies: ") +
                              engine::AppServices::statusName(status));
            }
        });
    }
}

// Attribution gets its key, debug mode and app id before initialize, so it starts with its
// settings in place.
void SDKController::start() {
    if (engine::GameAnalytics* analytics = services().gameAnalytics) analytics->initialize();
    engine::Attribution* attribution = services().attribution;
    if (attribution) attribution->setDeveloperKey(APPSFLYER_SDK_KEY);
    QAV::isDebugBuild = engine::Engine::isDebugBuild();
    if (attribution) {
        attribution->setDebug(engine::Engine::isDebugBuild());
        attribution->setAppId(APPSFLYER_PACKAGE_ANDROID);
        // Its answers go to this object.
        attribution->initialize(APPSFLYER_SDK_KEY, object().name());
    }
}

// The callback carries no result, so the platform is asked again whether it is initialized; a
// failed set-up only logs.
void SDKController::InitCallback() {
    engine::SocialPlatform* social = services().social;
    if (social && social->isInitialized()) {
        social->activateApp();
    } else {
        QAV::Log("Failed to Initialize the Facebook SDK");
    }
}

// A time scale of 0 halts scaled game time while the social SDK covers the game, and 1 restores
// normal speed.
void SDKController::OnGameVisibility(bool isGameShown) { engine().time().setTimeScale(isGameShown ? 1.0f : 0.0f); }

// Analytics --------------------------------------------------------------------

void SDKController::SendFacebookAnalytic(const std::string& eventName, const std::string& parameterName,
                                         int parameterValue) {
    // The double braces make a JSON object with one key: "level" and 5 become `{"level":5}`.
    // Firebase gets the same value as the text "5".
    const nlohmann::json parameters = {{parameterName, parameterValue}};
    if (engine::SocialPlatform* social = services().social) social->logAppEvent(eventName, std::nullopt, parameters);
    SendFirebaseAnalytics(eventName, parameterName, std::to_string(parameterValue));
}

void SDKController::SendFirebaseAnalytics(const std::string& eventName, const std::string& parameterName,
                                          const std::string& parameterValue) {
    // Events sent before the dependency check has succeeded are dropped, not queued.
    if (!IsFirebaseReady.load()) return;
    if (engine::AppServices* app = services().appServices) app->logEvent(eventName, parameterName, parameterValue);
}

void SDKController::SendProgression(engine::GameAnalytics::Progression status, const std::string& level) {
    if (engine::GameAnalytics* analytics = services().gameAnalytics) analytics->progressionEvent(status, level);
}

void SDKController::SendDesignEvent(const std::string& name) {
    if (engine::GameAnalytics* analytics = services().gameAnalytics) analytics->designEvent(name);
}

// Sign-in and achievement ------------------------------------------------------

void SDKController::LoginSocial() {
    // A player who is already signed in ends here, so the achievement steps run only after a
    // sign-in started by this method.
    engine::GameService* game = services().gameService;
    if (!game || game->localUserAuthenticated()) return;
    const engine::Ref<SDKController> self = ref<SDKController>();
    game->authenticate([self](bool success) {
        if (SDKController* c = self.get()) c->ProcessAuthentication(success);
    });
}

void SDKController::ProcessAuthentication(bool success) {
    if (!success) {
        QAV::Log("Failed to authenticate");
        return;
    }
    QAV::Log("Authenticated, checking achievements");
    engine::GameService* game = services().gameService;
    if (!game) return;
    const engine::Ref<SDKController> self = ref<SDKController>();
    game->loadAchievements([self](const std::vector<engine::GameService::Achievement>& achievements) {
        if (SDKController* c = self.get()) c->ProcessLoadedAchievements(achievements);
    });
}

// An empty list changes only the log line; the progress report is sent either way.
void SDKController::ProcessLoadedAchievements(const std::vector<engine::GameService::Achievement>& achievements) {
    if (!achievements.empty()) {
        QAV::Log("Got " + std::to_string(achievements.size()) + " achievements");
    } else {
        QAV::Log("Error: no achievements found");
    }
    engine::GameService* game = services().gameService;
    if (!game) return;
    // This callback captures nothing, so it can run even after the controller has gone.
    game->reportProgress(kAchievementId, 100.0, [](bool success) {
        QAV::Log(success ? "Successfully reported achievement progress" : "Failed to report achievement");
    });
}

// Cross-promotion --------------------------------------------------------------

void SDKController::Init() {
    // The platform number goes into the download's query as `plt=1`, so it is set before
    // LoadCPVideo. Restoring first gives the game a list to show while the download runs or if it
    // fails.
    platform = 1;
    restoreCachedList();
    LoadCPVideo();
}

void SDKController::restoreCachedList() {
    const std::string cached = engine::settings().getString(kCacheKey, "");
    if (cached.empty()) return;
    // Text that does not parse leaves `cpApps` empty, which makes ShowCPVideo ask for a download
    // instead of showing a panel.
    cpApps = B_Apps::Parse(cached);
    // The stored text stays as it is until a download replaces it.
    if (!cpApps) QAV::LogWarning("The stored cross-promotion list is damaged; it is ignored until the next download");
}

void SDKController::LoadCPVideo() { startRoutine(_Load()); }

// Runs as a routine that checks once a frame for the answer, so the game never blocks on the
// network. Each failure exit leaves `cpApps`, `isLoaded` and the stored text untouched.
engine::Routine SDKController::_Load() {
    engine::HttpClient* http = services().http;
    // No server is known: the download fails quietly, like any network error.
    if (!http || urlAds.empty()) co_return;
    const std::string url = urlAds + "?pkg=" + packageApp + "&plt=" + std::to_string(platform);

    struct Answer {
        bool done = false;
        engine::HttpClient::Response response;
    };
    // The routine and the HTTP callback share ownership of the answer, so a late callback still
    // has valid memory to write to if the routine has ended.
    auto answer = std::make_shared<Answer>();
    http->get(url, [answer](const engine::HttpClient::Response& r) {
        // The response is stored before `done`, because `done` is what ends the wait and lets the
        // routine read it.
        answer->response = r;
        answer->done = true;
    });
    while (!answer->done) co_await engine::nextFrame();

    const engine::HttpClient::Response& r = answer->response;
    if (!r.error.empty()) co_return;
    const std::string wrapped = B_Apps::Wrap(r.body);
    auto list = B_Apps::Parse(wrapped);
    if (!list) {
        QAV::LogWarning("The cross-promotion server did not answer with a list of apps; keeping the current list");
        co_return;
    }
    // The text is stored only after it has parsed, so a bad answer cannot overwrite a good stored
    // list. A valid list with no apps does replace it.
    cpApps = std::move(list);
    isLoaded = true;
    engine::settings().setString(kCacheKey, wrapped);
}

// With no list, this call only starts a download and shows nothing; a later call can show the
// panel. A list restored from settings is shown at once while a fresh one is requested, until a
// download succeeds and sets `isLoaded`.
void SDKController::ShowCPVideo() {
    if (cpApps) {
        if (!isLoaded) LoadCPVideo();
    } else {
        isLoaded = false;
        LoadCPVideo();
        return;
    }
    CPVideo* panel = cpVideo.get();
    if (!panel) return;
    const auto& apps = cpApps->Apps();
    // The draw below needs at least one app, so an empty list leads to another download instead.
    if (apps.empty()) {
        LoadCPVideo();
        return;
    }
    // An app stays for two shows: `roll` at 4 draws one, 5 shows it again, 6 draws anew and may
    // pick the same one. With no app chosen yet, an odd `roll` draws too.
    if (roll % 2 == 0 || !currentCpApp) {
        currentCpApp = apps[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(apps.size())))];
    }
    // Only a show that reaches the panel counts; the early returns above leave the pairing as it
    // was.
    roll += 1;
    panel->Play(currentCpApp->Title, currentCpApp->VideoURL, currentCpApp->URL);
}

void SDKController::HideCPVideo() {
    if (CPVideo* panel = cpVideo.get()) panel->Stop();
}
