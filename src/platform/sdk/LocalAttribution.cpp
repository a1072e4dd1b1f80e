/*
 * Writes each attribution call to the analytics log and remembers whether initialisation took
 * place; setAppId has to come before initialize to avoid a warning.
 */
#include "platform/sdk/LocalAttribution.h"

#include "platform/core/Log.h"

namespace engine {

void LocalAttribution::setDeveloperKey(const std::string& key) {
    key_ = key;
    log_.write("set_developer_key", "", {{"key", key}});
}

void LocalAttribution::setDebug(bool debug) { log_.write("set_debug", "", {{"debug", debug}}); }

void LocalAttribution::setAppId(const std::string& appId) {
    appId_ = appId;
    log_.write("set_app_id", "", {{"app_id", appId}});
}

void LocalAttribution::initialize(const std::string& developerKey, const std::string& callbackObject) {
    // The test uses the key passed in, not one set earlier, and only warns: initialisation still
    // completes.
    if (developerKey.empty() || appId_.empty())
        Log::warning("Attribution initialised without a developer key or an app id");
    initialized_ = true;
    log_.write("initialize", "", {{"key", developerKey}, {"callback_object", callbackObject}});
}

} // namespace engine
