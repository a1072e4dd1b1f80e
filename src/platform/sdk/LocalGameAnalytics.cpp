/*
 * Writes each analytics call to log_ at once, whether or not initialize() has run; that call sets
 * a flag and writes its own line.
 */
#include "platform/sdk/LocalGameAnalytics.h"

namespace engine {

void LocalGameAnalytics::initialize() {
    initialized_ = true;
    log_.write("initialize", "");
}

void LocalGameAnalytics::progressionEvent(Progression status, const std::string& level) {
    log_.write("progression", level, {{"status", progressionName(status)}});
}

void LocalGameAnalytics::designEvent(const std::string& name) { log_.write("design", name); }

} // namespace engine
