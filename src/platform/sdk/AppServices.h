#pragma once

#include <functional>
#include <string>

namespace engine {

// The app-services analytics: a dependency check that answers asynchronously, then
// events with one text parameter.
class AppServices {
public:
    enum class DependencyStatus {
        Available,
        UnavailableDisabled,
        UnavailableInvalid,
        UnavailableMissing,
        UnavailablePermission,
        UnavailableUpdating,
        UnavailableUpdaterequired,
        UnavailableOther,
    };
    // Called on the service's worker thread, not the main thread.
    using DependencyCallback = std::function<void(DependencyStatus)>;

    virtual ~AppServices() = default;
    virtual void checkDependencies(DependencyCallback done) = 0;
    virtual void logEvent(const std::string& name, const std::string& parameterName,
                          const std::string& parameterValue) = 0;

    // The status's name as written above ("Available", "UnavailableOther", ...).
    static const char* statusName(DependencyStatus status) {
        switch (status) {
            case DependencyStatus::Available: return "Available";
            case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
            case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
            case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
            case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
            case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
            case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
            case DependencyStatus::UnavailableOther: return "UnavailableOther";
        }
        return "UnavailableOther";
    }
};

} // namespace engine
