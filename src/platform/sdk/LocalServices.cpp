/*
 * Builds the desktop services for a run, lends them to the rest of the program through services_,
 * and withdraws them at the end. The unique_ptr members own the services while services_ holds
 * plain pointers to them, so it is filled after they exist and installed last.
 */
#include "platform/sdk/LocalServices.h"

#include "platform/core/Engine.h"
#include "platform/sdk/CurlHttpClient.h"
#include "platform/sdk/HouseAdOverlay.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/LocalAppServices.h"
#include "platform/sdk/LocalAttribution.h"
#include "platform/sdk/LocalGameAnalytics.h"
#include "platform/sdk/LocalGameService.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/LocalSocialPlatform.h"
#include "platform/sdk/LocalUrlOpener.h"
#include "platform/video/FfmpegVideoPlayer.h"
#include "platform/video/VideoCache.h"

namespace engine {

// Data folder "data" and service "social" give data/analytics/social.jsonl.
std::filesystem::path LocalServices::analyticsFile(const std::filesystem::path& dataDir, const std::string& service) {
    return dataDir / "analytics" / (service + ".jsonl");
}

LocalServices::LocalServices(Engine& engine, SettingsStore& store, Config config) {
    const auto& dir = config.dataDir;
    ads_ = std::make_unique<LocalAdNetwork>(engine, config.ads, config.seed, config.offline);
    // The overlay is given *ads_, so the network has to be made first.
    HouseAdOverlay::create(engine, *ads_);
    gameAnalytics_ = std::make_unique<LocalGameAnalytics>(&engine, analyticsFile(dir, "game_analytics"));
    social_ = std::make_unique<LocalSocialPlatform>(engine, analyticsFile(dir, "social"));
    appServices_ = std::make_unique<LocalAppServices>(engine, analyticsFile(dir, "app_services"));
    attribution_ = std::make_unique<LocalAttribution>(&engine, analyticsFile(dir, "attribution"));
    gameService_ =
        std::make_unique<LocalGameService>(engine, store, config.offline, std::vector<std::string>{"Achievement01"});
    notifications_ = std::make_unique<LocalNotifications>(store, &engine);
    CurlHttpClient::Settings http;
    http.offline = config.offline;
    http_ = std::make_unique<CurlHttpClient>(engine, http);
    urls_ = std::make_unique<LocalUrlOpener>(&engine, !engine.headless());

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
    std::shared_ptr<const VideoCache> cache;
    if (!config.cacheDir.empty() && !config.offline) cache = std::make_shared<VideoCache>(config.cacheDir / "videos");
    // The factory holds its own share of the cache, which may be null, so all players use one
    // cache and it outlives this constructor. The engine is a plain pointer and must still exist
    // when a player is made.
    services_.makeVideoPlayer = [e, cache]() -> std::unique_ptr<VideoPlayer> {
        return std::make_unique<FfmpegVideoPlayer>(*e, cache);
    };
    PlatformServices::install(&services_);
}

LocalServices::~LocalServices() {
    // Another set may have been installed since, and that one is left in place. This body runs
    // before the members are destroyed, so services_ is withdrawn while its services still exist.
    if (&PlatformServices::current() == &services_) PlatformServices::install(nullptr);
}

} // namespace engine
