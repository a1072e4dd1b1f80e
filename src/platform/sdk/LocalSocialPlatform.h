#pragma once

#include <atomic>
#include <filesystem>

#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"
#include "platform/sdk/AnalyticsLog.h"
#include "platform/sdk/CallbackQueue.h"
#include "platform/sdk/SocialPlatform.h"

namespace engine {

// App events kept on the desktop: service "social", one line a call.
//   initialize(...)                  kind "initialize"; the completion callback runs on
//                                    the main thread at the start of the next frame
//   activateApp()                    kind "activate_app"
//   logAppEvent(name, sum, params)   kind "app_event", name, parameters = params,
//                                    and "value_to_sum" when one is given
// Events logged before initialisation has finished are written all the same.
// Adds itself to the engine's systems and removes itself when it goes.
class LocalSocialPlatform : public SocialPlatform, public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::SocialPlatform;

    LocalSocialPlatform(Engine& engine, const std::filesystem::path& file);
    ~LocalSocialPlatform() override;

    void initialize(InitCallback onInitialized, VisibilityCallback onVisibility) override;
    bool isInitialized() const override { return initialized_.load(); }
    void activateApp() override;
    void logAppEvent(const std::string& name, std::optional<double> valueToSum,
                     const nlohmann::json& parameters) override;

    void beginFrame() override;
    void stop() { queue_.stop(); }

private:
    Engine& engine_;
    AnalyticsLog log_;
    CallbackQueue queue_;
    std::atomic<bool> initialized_{false};
    VisibilityCallback onVisibility_;
};

} // namespace engine
