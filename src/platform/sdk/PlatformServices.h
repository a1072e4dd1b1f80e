#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class AdNetwork;
class AppServices;
class Attribution;
class GameAnalytics;
class GameService;
class HttpClient;
class Notifications;
class SocialPlatform;
class UrlOpener;
class VideoPlayer;

// The outside services of this run, where the game finds them. The run's bootstrap
// installs a set (LocalServices); tests install their own. Every entry may be null
// when the run has none; the game then goes on without that service.
// Not owned; whoever installs a set keeps it alive and uninstalls it before it goes.
struct PlatformServices {
    AdNetwork* ads = nullptr;
    GameAnalytics* gameAnalytics = nullptr;
    SocialPlatform* social = nullptr;
    AppServices* appServices = nullptr;
    Attribution* attribution = nullptr;
    GameService* gameService = nullptr;
    Notifications* notifications = nullptr;
    HttpClient* http = nullptr;
    UrlOpener* urls = nullptr;
    // Makes video players for the cross-promotion panel; null for none.
    std::function<std::unique_ptr<VideoPlayer>()> makeVideoPlayer;
    // The cross-promotion server named on the command line (--cp-url); empty: the
    // game's own setting stands.
    std::string crossPromotionUrl;

    // The installed set; an empty one (all null) when none is.
    static PlatformServices& current();
    static void install(PlatformServices* services);
};

} // namespace engine
