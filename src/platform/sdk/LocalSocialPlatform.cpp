/*
 * Writes app events to the log at once, while the end of initialisation waits in queue_ until
 * beginFrame() releases it.
 */
#include "platform/sdk/LocalSocialPlatform.h"

#include "platform/core/Engine.h"

namespace engine {

LocalSocialPlatform::LocalSocialPlatform(Engine& engine, const std::filesystem::path& file)
    : engine_(engine), log_(&engine, "social", file), queue_("social platform callback") {
    engine_.join(kSlot, *this);
}

LocalSocialPlatform::~LocalSocialPlatform() {
    // Queued callbacks hold this, so the queue stops before the object leaves the engine.
    queue_.stop();
    engine_.leave(*this);
}

void LocalSocialPlatform::initialize(InitCallback onInitialized, VisibilityCallback onVisibility) {
    log_.write("initialize", "");
    onVisibility_ = std::move(onVisibility);
    queue_.post(0, CallbackQueue::Thread::Main, [this, done = std::move(onInitialized)] {
        // Set before done runs, so the callback finds isInitialized() true.
        initialized_.store(true);
        if (done) done();
    });
}

void LocalSocialPlatform::activateApp() { log_.write("activate_app", ""); }

void LocalSocialPlatform::logAppEvent(const std::string& name, std::optional<double> valueToSum,
                                      const nlohmann::json& parameters) {
    nlohmann::json extra = nlohmann::json::object();
    if (valueToSum) extra["value_to_sum"] = *valueToSum;
    // Parameters that are not a JSON object are replaced by an empty one; the sum travels in
    // extra, apart from them.
    log_.write("app_event", name, parameters.is_object() ? parameters : nlohmann::json::object(), extra);
}

void LocalSocialPlatform::beginFrame() { queue_.release(engine_.time().realTicks(), engine_.headless()); }

} // namespace engine
