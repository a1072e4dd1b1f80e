/*
 * Runs the menu's play button and its two switches. start() reads the stored positions and applies
 * them to the switches, the audio manager, the vibrator and the icons; from then on a flipped
 * switch calls MuteSound() or VibrateEnable(), which apply the change and swap the icon.
 * PlayButton() only starts the cover, which calls TransitionInGame() once the new session has
 * begun.
 */
#include "screens/UIMenu.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/sdk/Vibrator.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "resources/AudioManager.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIMenu>("UIMenu")
                            .field("soundToggle", &UIMenu::soundToggle)
                            .field("vibrateToggle", &UIMenu::vibrateToggle)
                            .field("soundImage", &UIMenu::soundImage)
                            .field("vibrateImage", &UIMenu::vibrateImage)
                            .field("soundSprite", &UIMenu::soundSprite)
                            .field("vibrateSprite", &UIMenu::vibrateSprite)
                            .operation("PlayButton", &UIMenu::PlayButton)
                            .operation("TransitionInGame", &UIMenu::TransitionInGame);

void showIcon(const engine::Ref<engine::ScreenImage>& image, const std::vector<engine::SpriteAsset>& sprites, bool on) {
    const std::size_t index = on ? 0 : 1;
    // A list too short for the index leaves the icon as it was.
    if (engine::ScreenImage* i = image.get(); i && index < sprites.size()) i->sprite = sprites[index];
}
} // namespace

void UIMenu::start() {
    // The stored switches are restored as they are: no click, no buzz, nothing written back.
    const engine::SettingsStore& stored = engine::settings();
    // Despite the key's name, a nonzero value means sound on; with nothing stored the default of 1
    // applies.
    const bool soundOn = stored.getInt("MuteSFX", 1) != 0;
    const bool vibrationOn = stored.getInt("VibrateEnable", 1) != 0;
    if (engine::Switch* sound = soundToggle.get()) {
        sound->onValueChanged = [this](bool on) { MuteSound(on); };
        // The handler is already attached, so a notifying setter would run MuteSound() here with
        // its click and buzz.
        sound->setIsOnWithoutNotify(soundOn);
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->ApplyStoredSwitches();
    showIcon(soundImage, soundSprite, soundOn);
    if (engine::Switch* vibrate = vibrateToggle.get()) {
        vibrate->onValueChanged = [this](bool on) { VibrateEnable(on); };
        vibrate->setIsOnWithoutNotify(vibrationOn);
    }
    engine::Vibrator::setEnabled(vibrationOn);
    showIcon(vibrateImage, vibrateSprite, vibrationOn);
}

void UIMenu::PlayButton() {
    AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
    engine::Vibrator::vibrate(50);
    UIManager::Instance()->MenuToGame(true);
}

void UIMenu::MuteSound(bool value) {
    engine::Vibrator::vibrate(50);
    AudioManager* audio = AudioManager::Instance();
    // The click is requested before the mutes, while the old setting still holds. The mute calls
    // take the opposite sense: `value` true unmutes both.
    audio->PlaySound(Enums::SFX::CLICK);
    audio->MuteSound(!value);
    audio->MuteBGM(!value);
    showIcon(soundImage, soundSprite, value);
}

void UIMenu::VibrateEnable(bool value) {
    engine::Vibrator::vibrate(50);
    AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
    // Changed after the pulse above, so that pulse still falls under the previous setting.
    engine::Vibrator::setEnabled(value);
    showIcon(vibrateImage, vibrateSprite, value);
    engine::settings().setInt("VibrateEnable", value ? 1 : 0);
}

void UIMenu::TransitionInGame() { UIManager::Instance()->UIState(Enums::UISTATE::INGAME); }
