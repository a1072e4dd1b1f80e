#include "services/SDKController.h"

#include <nlohmann/json.hpp>

#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "services/AdsManager.h"

namespace {
const bool registered =
    engine::ComponentRegistry::define<SDKController>("SDKController").field("adsManager", &SDKController::adsManager);
}

SDKController* SDKController::Instance() {
    if (SDKController* cached = instance.get()) return cached;
    engine::Scene& scene = engine::Engine::current().scene();
    SDKController* found = scene.findFirst<SDKController>();
    if (!found) found = scene.createObject("SDKController")->addComponent<SDKController>();
    instance = found->ref<SDKController>();
    return found;
}

// Until the outside services are wired to the controller, its events are kept in the trace.
void SDKController::SendProgression(engine::GameAnalytics::Progression status, const std::string& level) {
    engine().record("analytics", {{"service", "game_analytics"},
                                  {"kind", "progression"},
                                  {"name", level},
                                  {"parameters", {{"status", engine::GameAnalytics::progressionName(status)}}}});
}

void SDKController::SendDesignEvent(const std::string& name) {
    engine().record("analytics", {{"service", "game_analytics"}, {"kind", "design"}, {"name", name}, {"parameters", nlohmann::json::object()}});
}

void SDKController::SendFacebookAnalytic(const std::string& eventName, const std::string& parameterName,
                                         int parameterValue) {
    engine().record("analytics", {{"service", "social"},
                                  {"kind", "app_event"},
                                  {"name", eventName},
                                  {"parameters", {{parameterName, parameterValue}}}});
}

void SDKController::LoginSocial() {}

void SDKController::ShowCPVideo() {}

void SDKController::HideCPVideo() {}
