/*
 * Starts the next stage 0.3 seconds after NextStage() is called, returns to play 0.4 seconds after
 * that and then reports the stage start to analytics.
 */
#include "screens/UITransition.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "platform/core/ComponentRegistry.h"
#include "screens/UIManager.h"
#include "services/SDKController.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UITransition>("UITransition");
}

void UITransition::NextStage() { startRoutine(_NextStage()); }

engine::Routine UITransition::_NextStage() {
    co_await engine::waitSeconds(0.3);
    GameManager::Instance()->StartGame();
    co_await engine::waitSeconds(0.4);
    UIManager::Instance()->UIState(Enums::UISTATE::INGAME);
    // Reported one higher than the stored index: currentStage 4 is sent as 5.
    const int stage = StageManager::Instance()->currentStage + 1;
    SDKController* sdk = SDKController::Instance();
    sdk->SendProgression(engine::GameAnalytics::Progression::Start, std::to_string(stage));
    sdk->SendFacebookAnalytic("CompleteStart", "stage", stage);
}
