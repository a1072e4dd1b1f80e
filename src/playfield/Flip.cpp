#include "playfield/Flip.h"

#include "platform/animation/Tweens.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/ScreenInput.h"
#include "resources/AudioManager.h"

namespace {

const bool registered = engine::ComponentRegistry::define<Flip>("Flip").field("forcePower", &Flip::forcePower);

} // namespace

void Flip::start() {
    object().setRotation(kStartAngle);
    isOn = false;
    obj.reset();
    egg_.clear();
}

void Flip::update() {
    // An advert that is up takes every press.
    const engine::ScreenInput& input = engine().system<engine::ScreenInput>();
    if (input.playFieldKeyPressed(engine::Key::Space) || input.playFieldPointerPressed()) {
        engine::Tweens::kill(&object());
        engine::Tweens::rotate(&object(), kPressedAngle, kPressSeconds);
        // Every flipper of the stage swings on the same press: one swish.
        AudioManager::Instance()->PlaySoundPaced(Enums::SFX::FLIP, kSwingVolume, kSwingGap);
        if (isOn && obj) obj->addImpulse(object().transformDirection({0, 1}) * forcePower);
    } else if (input.playFieldKeyReleased(engine::Key::Space) || input.playFieldPointerReleased()) {
        engine::Tweens::kill(&object());
        engine::Tweens::rotate(&object(), kReleasedAngle, kReleaseSeconds);
    }
}

void Flip::onCollisionEnter(const engine::ContactEvent& contact) {
    if (!contact.compareTag("Player")) return;
    egg_.enter(contact);
    isOn = true;
    obj = egg_.body();
}

void Flip::onCollisionExit(const engine::ContactEvent& contact) {
    if (!contact.compareTag("Player")) return;
    // One part rolling off leaves the egg on the flipper while another touches.
    egg_.leave(contact);
    isOn = egg_.touching();
    obj = egg_.body();
}
