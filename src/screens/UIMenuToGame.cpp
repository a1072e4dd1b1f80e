#include "screens/UIMenuToGame.h"

#include "flow/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIMenuToGame>("UIMenuToGame");
}

void UIMenuToGame::Transition() { startRoutine(_Transition()); }

engine::Routine UIMenuToGame::_Transition() {
    co_await engine::waitSeconds(0.9);
    GameManager::Instance()->StartGame();
    UIManager* ui = UIManager::Instance();
    ui->UIState(Enums::UISTATE::MENU);
    if (engine::SceneObject* loading = ui->loadingScreen.get()) loading->setActive(false);
    co_await engine::waitSeconds(0.9);
    object().setActive(false);
}
