/*
 * Covers the screen while a session starts: after 0.9 seconds it starts the game and switches
 * state beneath, and 0.9 seconds later it hides itself.
 */
#include "screens/UIMenuToGame.h"

#include "flow/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "screens/UIManager.h"
#include "screens/UIMenu.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIMenuToGame>("UIMenuToGame");
}

void UIMenuToGame::Transition(bool intoPlay) { startRoutine(_Transition(intoPlay)); }

engine::Routine UIMenuToGame::_Transition(bool intoPlay) {
    co_await engine::waitSeconds(0.9);
    GameManager::Instance()->StartGame();
    UIManager* ui = UIManager::Instance();
    UIMenu* menu = ui->uiMenu.get();
    // Without a menu component even a start into play ends on the menu state.
    if (intoPlay && menu) {
        menu->TransitionInGame();
    } else {
        ui->UIState(Enums::UISTATE::MENU);
    }
    if (engine::SceneObject* loading = ui->loadingScreen.get()) loading->setActive(false);
    co_await engine::waitSeconds(0.9);
    object().setActive(false);
}
