#pragma once

#include <filesystem>

#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"
#include "platform/core/Time.h"
#include "platform/sdk/AnalyticsLog.h"
#include "platform/sdk/AppServices.h"
#include "platform/sdk/CallbackQueue.h"

namespace engine {

// App-services analytics kept on the desktop: service "app_services".
//   checkDependencies(done)      answers `status` after `checkDelay` on the run's
//                                unscaled clock, on the worker thread; the answer is
//                                written as kind "dependency_status", name = the
//                                status's name, just before the callback runs
//   logEvent(name, param, value) kind "event", name, parameters {param: value}
//                                (the value stays a text)
// Adds itself to the engine's systems and removes itself when it goes.
class LocalAppServices : public AppServices, public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::AppServices;

    static constexpr Ticks kDefaultCheckDelay = kTicksPerSecond / 4;

    LocalAppServices(Engine& engine, const std::filesystem::path& file,
                     DependencyStatus status = DependencyStatus::Available, Ticks checkDelay = kDefaultCheckDelay);
    ~LocalAppServices() override;

    void checkDependencies(DependencyCallback done) override;
    void logEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue) override;

    void beginFrame() override;
    void stop() { queue_.stop(); }

private:
    Engine& engine_;
    AnalyticsLog log_;
    CallbackQueue queue_;
    const DependencyStatus status_;
    const Ticks checkDelay_;
};

} // namespace engine
