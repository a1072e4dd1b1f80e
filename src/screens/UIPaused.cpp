/*
 * Handles the pause screen's buttons and sound switch. start() connects them, while onEnable()
 * refreshes the switch, its icon and the restart button at each showing. Resume() goes straight
 * back to play; Restart() and BackMenu() set the clock running, start the cover and reset the
 * session, which the cover starts anew 0.9 seconds later. Sound changes are routed through UIMenu,
 * so both switches and both icons agree.
 */
#include "screens/UIPaused.h"

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/sdk/Vibrator.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "resources/AudioManager.h"
#include "screens/UIManager.h"
#include "screens/UIMenu.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIPaused>("UIPaused")
                            .field("resume", &UIPaused::resume)
                            .field("backMenu", &UIPaused::backMenu)
                            .field("restart", &UIPaused::restart)
                            .field("soundToggle", &UIPaused::soundToggle)
                            .field("soundImage", &UIPaused::soundImage);

void tapFeedback() {
    AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
    engine::Vibrator::vibrate(50);
}
} // namespace

void UIPaused::start() {
    if (engine::Button* b = resume.get()) b->onClick = [this] { Resume(); };
    if (engine::Button* b = backMenu.get()) b->onClick = [this] { BackMenu(); };
    if (engine::Button* b = restart.get()) b->onClick = [this] { Restart(); };
    if (engine::Switch* s = soundToggle.get()) s->onValueChanged = [this](bool on) { SoundSwitch(on); };
}

void UIPaused::onEnable() {
    const bool on = engine::settings().getInt("MuteSFX", 1) != 0;
    // Set quietly, as a notification would run SoundSwitch() and its click just for showing the
    // screen.
    if (engine::Switch* s = soundToggle.get()) s->setIsOnWithoutNotify(on);
    showSoundIcon(on);
    if (engine::Button* b = restart.get()) b->object().setActive(!StageManager::Instance()->isBonusStage);
}

void UIPaused::SoundSwitch(bool on) {
    UIMenu* menu = UIManager::Instance()->uiMenu.get();
    if (!menu) return;
    // The menu's switch is moved without notifying, and MuteSound() is then called once by hand;
    // it also gives the click and the buzz, so tapFeedback() is not used here.
    if (engine::Switch* s = menu->soundToggle.get()) s->setIsOnWithoutNotify(on);
    menu->MuteSound(on);
    showSoundIcon(on);
}

void UIPaused::showSoundIcon(bool on) {
    UIMenu* menu = UIManager::Instance()->uiMenu.get();
    engine::ScreenImage* icon = soundImage.get();
    const std::size_t index = on ? 0 : 1;
    if (menu && icon && index < menu->soundSprite.size()) icon->sprite = menu->soundSprite[index];
}

void UIPaused::Restart() {
    // As for the menu: the cover waits on game time.
    engine().time().setTimeScale(1.0f);
    tapFeedback();
    GameManager* gm = GameManager::Instance();
    UIManager::Instance()->MenuToGame(true);
    // Runs at once, while StartGame() waits for the cover, so the reset comes before the new
    // start.
    gm->ResetGame();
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
    // Leaving an ordinary stage does not touch the music; only a bonus run asks for the BGM track
    // here.
    if (StageManager::Instance()->isBonusStage) AudioManager::Instance()->PlayBGM(Enums::BGM::BGM);
    GameManager* gm = GameManager::Instance();
    gm->firstTime = true;
    UIManager::Instance()->MenuToGame();
    gm->ResetGame();
}
