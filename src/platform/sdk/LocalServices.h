#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdk/AdMode.h"
#include "platform/sdk/PlatformServices.h"

namespace engine {

class Engine;
class SettingsStore;
class CurlHttpClient;
class LocalAdNetwork;
class LocalAppServices;
class LocalAttribution;
class LocalGameAnalytics;
class LocalGameService;
class LocalNotifications;
class LocalSocialPlatform;
class LocalUrlOpener;

// The desktop's stand-ins for every outside service, made for one run and installed
// as the run's PlatformServices while they live. The analytics services write their
// calls to <data folder>/analytics/<service>.jsonl; the house adverts are drawn on
// canvases of their own above the game (HouseAdOverlay). Must go before the engine does.
class LocalServices {
public:
    struct Config {
        std::filesystem::path dataDir;
        // Where downloaded videos are kept; none when empty (or offline).
        std::filesystem::path cacheDir;
        AdMode ads;
        std::uint64_t seed = 1;
        bool offline = false;
    };

    LocalServices(Engine& engine, SettingsStore& store, Config config);
    ~LocalServices();
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    PlatformServices& services() { return services_; }
    LocalAdNetwork& ads() { return *ads_; }
    LocalNotifications& notifications() { return *notifications_; }

    static std::filesystem::path analyticsFile(const std::filesystem::path& dataDir, const std::string& service);

private:
    PlatformServices services_;
    std::unique_ptr<LocalAdNetwork> ads_;
    std::unique_ptr<LocalGameAnalytics> gameAnalytics_;
    std::unique_ptr<LocalSocialPlatform> social_;
    std::unique_ptr<LocalAppServices> appServices_;
    std::unique_ptr<LocalAttribution> attribution_;
    std::unique_ptr<LocalGameService> gameService_;
    std::unique_ptr<LocalNotifications> notifications_;
    std::unique_ptr<CurlHttpClient> http_;
    std::unique_ptr<LocalUrlOpener> urls_;
};

} // namespace engine
