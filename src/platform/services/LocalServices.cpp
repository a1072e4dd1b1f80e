/*
 * Builds the local set of services and publishes it for the game. The constructor makes each
 * service, enters bare pointers to them in one PlatformServices, and installs that last; the
 * destructor uninstalls it. The services keep using the engine and the store handed in, so both
 * must outlive this object.
 */
#include "platform/services/LocalServices.h"

#include "platform/Engine.h"
#include "platform/services/AdInputShield.h"
#include "platform/services/CurlHttpClient.h"
#include "platform/services/FfmpegVideoPlayer.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalAppServices.h"
#include "platform/services/LocalAttribution.h"
#include "platform/services/LocalGameAnalytics.h"
#include "platform/services/LocalGameService.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/LocalSocialPlatform.h"
#include "platform/services/LocalUrlOpener.h"

namespace engine {

// The service "social" gets dataDir/analytics/social.jsonl, so each service name has a file of its
// own.
std::filesystem::path LocalServices::analyticsFile(const std::filesystem::path& dataDir, const std::string& service) {
    return dataDir / "analytics" / (service + ".jsonl");
}

LocalServices::LocalServices(Engine& engine, SettingsStore& store, Config config) {
    const auto& dir = config.dataDir;
    ads_ = std::make_unique<LocalAdNetwork>(engine, config.ads, config.seed, config.offline);
    // The shield keeps a reference to the ad network, so the network has to be made first.
    shield_ = std::make_unique<AdInputShield>(*ads_);
    gameAnalytics_ = std::make_unique<LocalGameAnalytics>(&engine, analyticsFile(dir, "game_analytics"));
    social_ = std::make_unique<LocalSocialPlatform>(engine, analyticsFile(dir, "social"));
    appServices_ = std::make_unique<LocalAppServices>(engine, analyticsFile(dir, "app_services"));
    attribution_ = std::make_unique<LocalAttribution>(&engine, analyticsFile(dir, "attribution"));
    gameService_ = std::make_unique<LocalGameService>(engine, store, config.offline, std::vector<std::string>{"Achievement01"});
    notifications_ = std::make_unique<LocalNotifications>(store, &engine);
    CurlHttpClient::Settings http;
    http.offline = config.offline;
    http_ = std::make_unique<CurlHttpClient>(engine, http);
    urls_ = std::make_unique<LocalUrlOpener>(&engine, !engine.headless());

    // The set only borrows these pointers; the unique_ptr members stay the owners.
    services_.ads = ads_.get();
    services_.gameAnalytics = gameAnalytics_.get();
    services_.social = social_.get();
    services_.appServices = appServices_.get();
    services_.attribution = attribution_.get();
    services_.gameService = gameService_.get();
    services_.notifications = notifications_.get();
    services_.http = http_.get();
    services_.urls = urls_.get();
    Engine* e = &engine;
    // Each call makes a new player that its caller owns. The engine is held by pointer and must
    // still be alive when a player is made.
    services_.makeVideoPlayer = [e]() -> std::unique_ptr<VideoPlayer> { return std::make_unique<FfmpegVideoPlayer>(*e); };
    // Installed once every entry above is filled, so nobody finds a half-built set.
    PlatformServices::install(&services_);
}

LocalServices::~LocalServices() {
    // Another set may have been installed since; only our own is taken out, before its services
    // go.
    if (&PlatformServices::current() == &services_) PlatformServices::install(nullptr);
}

} // namespace engine
