#include "platform/sdk/LocalAppServices.h"

#include "platform/core/Engine.h"

namespace engine {

LocalAppServices::LocalAppServices(Engine& engine, const std::filesystem::path& file, DependencyStatus status,
                                   Ticks checkDelay)
    : engine_(engine), log_(&engine, "app_services", file), queue_("app services callback"), status_(status),
      checkDelay_(checkDelay) {
    engine_.join(kSlot, *this);
}

LocalAppServices::~LocalAppServices() {
    queue_.stop();
    engine_.leave(*this);
}

void LocalAppServices::checkDependencies(DependencyCallback done) {
    // Two calls due at the same moment run in posting order: the line is written on
    // the main thread, then the answer goes out on the worker.
    queue_.post(checkDelay_, CallbackQueue::Thread::Main,
                [this] { log_.write("dependency_status", statusName(status_)); });
    queue_.post(checkDelay_, CallbackQueue::Thread::Worker, [status = status_, done = std::move(done)] {
        if (done) done(status);
    });
}

void LocalAppServices::logEvent(const std::string& name, const std::string& parameterName,
                                const std::string& parameterValue) {
    log_.write("event", name, {{parameterName, parameterValue}});
}

void LocalAppServices::beginFrame() { queue_.release(engine_.time().realTicks(), engine_.headless()); }

} // namespace engine
