#pragma once

#include <string>

namespace engine {

// The install-attribution service, set up with a developer key and the app's id.
class Attribution {
public:
    virtual ~Attribution() = default;
    virtual void setDeveloperKey(const std::string& key) = 0;
    virtual void setDebug(bool debug) = 0;
    virtual void setAppId(const std::string& appId) = 0;
    // `callbackObject` names the scene object that receives the service's answers.
    virtual void initialize(const std::string& developerKey, const std::string& callbackObject) = 0;
};

} // namespace engine
