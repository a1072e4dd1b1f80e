#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// The social platform's app events.
class SocialPlatform {
public:
    // Called on the main thread once initialisation has finished.
    using InitCallback = std::function<void()>;
    // Called on the main thread when the platform's own interface covers (false) or
    // uncovers (true) the game.
    using VisibilityCallback = std::function<void(bool isGameShown)>;

    virtual ~SocialPlatform() = default;
    virtual void initialize(InitCallback onInitialized, VisibilityCallback onVisibility) = 0;
    virtual bool isInitialized() const = 0;
    virtual void activateApp() = 0;
    // `parameters` is an object of name -> value; values are kept with their type.
    virtual void logAppEvent(const std::string& name, std::optional<double> valueToSum,
                             const nlohmann::json& parameters) = 0;
};

} // namespace engine
