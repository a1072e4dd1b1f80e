/*
 * Asks before quitting the game. Exit cracks the egg picture, waits, then records and quits; Back
 * returns to the menu unless an exit is already under way. The flag isClicked and the picture are
 * both reset on each enable, so a screen closed during the wait opens fresh the next time.
 */
#include "screens/UILeaveConfirm.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/sdk/Vibrator.h"
#include "resources/AudioManager.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UILeaveConfirm>("UILeaveConfirm")
                            .field("exit", &UILeaveConfirm::exit)
                            .field("back", &UILeaveConfirm::back)
                            .field("crackedEgg", &UILeaveConfirm::crackedEgg)
                            .field("egg", &UILeaveConfirm::egg);
} // namespace

void UILeaveConfirm::awake() {
    // Kept here because Leave overwrites the picture's sprite, and onEnable needs the whole egg to
    // put back.
    if (engine::ScreenImage* picture = egg.get()) wholeEgg_ = picture->sprite;
}

void UILeaveConfirm::onEnable() {
    isClicked = false;
    if (engine::ScreenImage* picture = egg.get()) picture->sprite = wholeEgg_;
}

void UILeaveConfirm::start() {
    if (engine::Button* b = exit.get()) b->onClick = [this] { Exit(); };
    if (engine::Button* b = back.get()) b->onClick = [this] { Back(); };
}

void UILeaveConfirm::Exit() {
    isClicked = true;
    AudioManager::Instance()->PlaySound(Enums::SFX::EXIT);
    engine::Vibrator::vibrate(50);
    startRoutine(Leave());
}

// Hiding the screen within the wait (the back key does) stops the routine, and the
// game stays open.
engine::Routine UILeaveConfirm::Leave() {
    if (engine::ScreenImage* picture = egg.get()) picture->sprite = crackedEgg;
    // The wait lets the cracked egg be seen before the game closes.
    co_await engine::waitSeconds(kLeaveSeconds);
    engine().record("quit", {{"by", "UILeaveConfirm"}});
    engine().quit();
}

void UILeaveConfirm::Back() {
    // Ignored once Exit has been tapped, so the quit is not crossed by a change of screen.
    if (isClicked) return;
    AudioManager::Instance()->PlaySound(Enums::SFX::CLICK);
    engine::Vibrator::vibrate(50);
    UIManager::Instance()->UIState(Enums::UISTATE::MENU);
}
