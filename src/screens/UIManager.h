#pragma once

#include "foundation/Enums.h"
#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

class UIGameplay;
class UITransition;
class UIMenuToGame;
class UIBlackOut;
class UIMenu;

// The entry of the game and the owner of the screen states. On its first frame
// it builds the eight screens, then runs the managers' preloads one after another
// (audio, session, stages, play field) and brings the player to the menu.
// Afterwards it switches the screens per state, handles the back key and turns an
// app pause during play into the pause screen.
class UIManager : public SingletonComponent<UIManager> {
public:
    engine::Ref<engine::SceneObject> loadingScreen;
    engine::Ref<engine::SceneObject> mainMenu;
    engine::Ref<engine::SceneObject> gameplay;
    engine::Ref<engine::SceneObject> leaveConfirm;
    engine::Ref<engine::SceneObject> paused;
    engine::Ref<engine::SceneObject> transition;
    engine::Ref<engine::SceneObject> menuToGame;
    engine::Ref<engine::SceneObject> blackOut;
    // Scene setting: parent of the screens and of on-screen effects.
    engine::Ref<engine::SceneObject> canvas;
    engine::Ref<UIGameplay> uiGameplay;
    engine::Ref<UITransition> uiTransition;
    engine::Ref<UIMenuToGame> uiMenuToGame;
    engine::Ref<UIBlackOut> uiBlackOut;
    engine::Ref<UIMenu> uiMenu;
    Enums::UISTATE currState = Enums::UISTATE::MENU;

    void start() override;
    void update() override;
    void onApplicationPause(bool pause) override;

    // Runs the start-up chain again (nothing in the game calls it).
    void Init();
    void UIState(Enums::UISTATE state);
    // Shows the cover; it ends on the menu, or with `intoPlay` in play.
    void MenuToGame(bool intoPlay = false);

    // The start-up chain.
    engine::Routine Preload();

private:
    void onBackKey();
    // The end of a direct start (--stage): the session starts on the stage at
    // once and the gameplay screen shows, with no menu between.
    void StartDirectly();
};
