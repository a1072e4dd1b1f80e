#include "screens/UIPaused.h"

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/sdk/Vibrator.h"
#include "resources/AudioManager.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIPaused>("UIPaused")
                            .field("resume", &UIPaused::resume)
                            .field("backMenu", &UIPaused::backMenu);

void tapFeedback() {
    AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
    engine::Vibrator::vibrate(50);
}
} // namespace

void UIPaused::start() {
    if (engine::Button* b = resume.get()) b->onClick = [this] { Resume(); };
    if (engine::Button* b = backMenu.get()) b->onClick = [this] { BackMenu(); };
}

void UIPaused::Resume() {
    tapFeedback();
    GameManager::Instance()->isGamePaused = false;
    UIManager::Instance()->UIState(Enums::UISTATE::INGAME);
}

void UIPaused::BackMenu() {
    // The cover that follows waits on game time, which stands still at scale 0.
    engine().time().setTimeScale(1.0f);
    tapFeedback();
    if (StageManager::Instance()->isBonusStage) AudioManager::Instance()->PlayBGM(Enums::BGM::BGM);
    GameManager* gm = GameManager::Instance();
    gm->firstTime = true;
    UIManager::Instance()->MenuToGame();
    gm->ResetGame();
}
