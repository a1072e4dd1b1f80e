/*
 * Builds the screens, starts the game and from then on decides which screen is visible. Preload()
 * loads the screen prefabs, looks up their components, awaits each manager's preload in turn and
 * then hands over to the cover or to StartDirectly(). After that, changes go through UIState(),
 * which the pause screen, the cover, the between-stages overlay and the back key call; it sets
 * visibility, game speed and currState together. update(), onBackKey() and onApplicationPause()
 * consult currState to decide what an input means.
 */
#include "screens/UIManager.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "foundation/PreLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/sdk/Vibrator.h"
#include "platform/ui/ScreenInput.h"
#include "resources/AudioManager.h"
#include "resources/ResourceManager.h"
#include "screens/UIBlackOut.h"
#include "screens/UIGameplay.h"
#include "screens/UIMenu.h"
#include "screens/UIMenuToGame.h"
#include "screens/UITransition.h"
#include "services/AdsManager.h"
#include "services/LocalNotificationManager.h"
#include "services/SDKController.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIManager>("UIManager").field("canvas", &UIManager::canvas);

const char* stateName(Enums::UISTATE state) {
    switch (state) {
        case Enums::UISTATE::MENU: return "MENU";
        case Enums::UISTATE::INGAME: return "INGAME";
        case Enums::UISTATE::WIN: return "WIN";
        case Enums::UISTATE::LEAVE: return "LEAVE";
        case Enums::UISTATE::PAUSE: return "PAUSE";
    }
    return "OTHER";
}

void setShown(const engine::Ref<engine::SceneObject>& screen, bool shown) {
    if (engine::SceneObject* s = screen.get()) s->setActive(shown);
}

template <class C>
engine::Ref<C> componentOf(const engine::Ref<engine::SceneObject>& screen) {
    // A screen without the component yields an empty reference, which is why the users of these
    // fields test them first.
    C* c = Quillmoss::PreLoader::Get<C>(screen.get());
    return c ? c->template ref<C>() : engine::Ref<C>();
}

AdsManager* adsManager() { return SDKController::Instance()->adsManager.get(); }
} // namespace

void UIManager::start() { startRoutine(Preload()); }

void UIManager::Init() { startRoutine(Preload()); }

engine::Routine UIManager::Preload() {
    using Quillmoss::PreLoader;
    engine::SceneObject* parent = canvas.get();
    // The returned setter keeps a reference to the field itself and may run after into() has
    // returned, so it is only fit for members that outlive the load. A load that delivers null
    // empties the field.
    auto into = [](engine::Ref<engine::SceneObject>& field) {
        return [&field](engine::SceneObject* screen) {
            field = screen ? screen->ref() : engine::Ref<engine::SceneObject>();
        };
    };
    // A direct start builds the same scene, only without waiting between loads.
    const bool direct = engine().directStage() > 0;
    // The flag is shared by the whole chain: it covers the managers' preloads as well and is put
    // back only after the last of them.
    PreLoader::immediate = direct;
    co_await PreLoader::Load("Prefabs/UI/Loading", into(loadingScreen), parent, true);
    co_await PreLoader::Load("Prefabs/UI/BlackOut", into(blackOut), parent, false);
    co_await PreLoader::Load("Prefabs/UI/MainMenu", into(mainMenu), parent, false);
    co_await PreLoader::Load("Prefabs/UI/InGame", into(gameplay), parent, false);
    co_await PreLoader::Load("Prefabs/UI/Pause", into(paused), parent, false);
    co_await PreLoader::Load("Prefabs/UI/LeaveConf", into(leaveConfirm), parent, false);
    co_await PreLoader::Load("Prefabs/UI/Transition", into(transition), parent, false);
    co_await PreLoader::Load("Prefabs/UI/MenuToGame", into(menuToGame), parent, false);

    // These lookups need the loaded screens, so they come after all eight loads.
    uiGameplay = componentOf<UIGameplay>(gameplay);
    uiTransition = componentOf<UITransition>(transition);
    uiMenuToGame = componentOf<UIMenuToGame>(menuToGame);
    uiBlackOut = componentOf<UIBlackOut>(blackOut);
    uiMenu = componentOf<UIMenu>(mainMenu);

    // The managers' preloads, strictly one after another.
    auto begin = [this](const char* manager) {
        engine().record("preload", {{"manager", manager}, {"phase", "begin"}});
    };
    auto end = [this](const char* manager) { engine().record("preload", {{"manager", manager}, {"phase", "end"}}); };
    // Each preload is bracketed by two records; a begin without its end shows where the chain
    // stopped.
    begin("AudioManager");
    co_await AudioManager::Instance()->Preload();
    end("AudioManager");
    begin("GameManager");
    co_await GameManager::Instance()->Preload();
    end("GameManager");
    begin("StageManager");
    co_await StageManager::Instance()->Preload();
    end("StageManager");
    begin("ResourceManager");
    co_await ResourceManager::Instance()->Preload();
    end("ResourceManager");

    PreLoader::immediate = false;

    if (direct) {
        StartDirectly();
    } else {
        // This only starts the cover's routine and returns, so the music, banner and login below
        // begin while the cover is still up; the session itself starts 0.9 seconds later.
        MenuToGame();
    }
    AudioManager::Instance()->PlayBGM(Enums::BGM::BGM);
    if (AdsManager* ads = adsManager()) ads->ShowBanner();
    LocalNotificationManager::Instance()->requestAuthorizationCount += 1;
    SDKController::Instance()->LoginSocial();
}

void UIManager::StartDirectly() {
    // On the normal path the cover hides the loading screen; no cover runs here, so it is done
    // directly.
    setShown(loadingScreen, false);
    GameManager::Instance()->StartGame();
    UIState(Enums::UISTATE::INGAME);
}

void UIManager::MenuToGame(bool intoPlay) {
    setShown(menuToGame, true);
    // No hide is needed here, as the cover deactivates itself at the end of its routine.
    if (UIMenuToGame* cover = uiMenuToGame.get()) cover->Transition(intoPlay);
}

// First undoes what an earlier state may have left (stopped time, overlays), then lets the chosen
// state show its own. The gameplay screen is left to the cases. Entering the current state again
// repeats its effects: a second WIN plays the sound and starts the next stage once more.
void UIManager::UIState(Enums::UISTATE state) {
    engine().time().setTimeScale(1.0f);
    setShown(leaveConfirm, false);
    setShown(paused, false);
    setShown(mainMenu, false);
    setShown(transition, false);

    SDKController* sdk = SDKController::Instance();
    switch (state) {
        case Enums::UISTATE::MENU:
            setShown(gameplay, false);
            setShown(mainMenu, true);
            sdk->ShowCPVideo();
            break;
        case Enums::UISTATE::INGAME:
            setShown(gameplay, true);
            setShown(mainMenu, false);
            sdk->HideCPVideo();
            break;
        case Enums::UISTATE::WIN:
            AudioManager::Instance()->PlaySound(Enums::SFX::WOHOO);
            setShown(gameplay, false);
            setShown(transition, true);
            if (UITransition* overlay = uiTransition.get()) overlay->NextStage();
            if (AdsManager* ads = adsManager()) ads->ShowInterstitial(true);
            sdk->HideCPVideo();
            break;
        case Enums::UISTATE::LEAVE:
            setShown(gameplay, false);
            setShown(leaveConfirm, true);
            sdk->HideCPVideo();
            break;
        case Enums::UISTATE::PAUSE:
            // Must follow the reset to 1 at the top, or the pause would not hold.
            engine().time().setTimeScale(0.0f);
            setShown(gameplay, true);
            setShown(paused, true);
            sdk->HideCPVideo();
            break;
    }
    // Set last, so code called from the cases above still sees the previous state.
    currState = state;
    engine().record("ui_state", {{"state", stateName(state)}, {"value", static_cast<int>(state)}});
}

void UIManager::update() {
    // The back key does not reach the game while an advert is up. A gamepad's
    // Start pauses play and resumes it, as the back key does there.
    const engine::ScreenInput& input = engine().system<engine::ScreenInput>();
    // Pause counts only in play and on the pause screen, whereas Escape is not tied to a state
    // here.
    const bool pauseKey = input.playFieldKeyPressed(engine::Key::Pause) &&
                          (currState == Enums::UISTATE::INGAME || currState == Enums::UISTATE::PAUSE);
    if (!input.playFieldKeyPressed(engine::Key::Escape) && !pauseKey) return;
    // Ignores the key between stages, while the overlay is up, and during start-up until that
    // screen has been loaded.
    if (!transition || transition->activeInHierarchy()) return;
    onBackKey();
}

void UIManager::onBackKey() {
    GameManager* gm = GameManager::Instance();
    switch (currState) {
        case Enums::UISTATE::MENU:
            AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
            engine::Vibrator::vibrate(50);
            UIState(Enums::UISTATE::LEAVE);
            break;
        case Enums::UISTATE::INGAME:
            // The same as the pause button, with its sound.
            if (gm->isGameEnded) return;
            if (UIGameplay* screen = uiGameplay.get()) {
                screen->PauseGame();
            } else {
                gm->isGamePaused = true;
                UIState(Enums::UISTATE::PAUSE);
            }
            break;
        case Enums::UISTATE::WIN:
            gm->ResetGame();
            UIState(Enums::UISTATE::MENU);
            break;
        case Enums::UISTATE::LEAVE:
            // The stay button's click (a pending exit is cancelled all the same).
            AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
            engine::Vibrator::vibrate(50);
            UIState(Enums::UISTATE::MENU);
            break;
        case Enums::UISTATE::PAUSE:
            // The resume button's click.
            AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
            engine::Vibrator::vibrate(50);
            gm->isGamePaused = false;
            UIState(Enums::UISTATE::INGAME);
            break;
    }
}

void UIManager::onApplicationPause(bool pause) {
    // Only going into the background during play acts; on return the pause screen is still up and
    // the player resumes by hand.
    if (!pause || currState != Enums::UISTATE::INGAME) return;
    // As the pause button and the back key do: play holds until Resume.
    GameManager::Instance()->isGamePaused = true;
    UIState(Enums::UISTATE::PAUSE);
}
