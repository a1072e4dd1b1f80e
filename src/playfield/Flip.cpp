#include "playfield/Flip.h"

#include "platform/ComponentRegistry.h"
#include "platform/ContactEvent.h"
#include "platform/Input.h"
#include "platform/Rigidbody.h"
#include "platform/SceneObject.h"
#include "platform/Tweens.h"

namespace {

const bool registered = engine::ComponentRegistry::define<Flip>("Flip").field("forcePower", &Flip::forcePower);

} // namespace

void Flip::start() {
    object().setRotation(kStartAngle);
    isOn = false;
    obj.reset();
}

void Flip::update() {
    const engine::Input& input = engine::Input::of(engine());
    if (input.keyPressed(engine::Key::Space) || input.pointerPressed()) {
        engine::Tweens::kill(&object());
        engine::Tweens::rotate(&object(), kPressedAngle, kPressSeconds);
        if (isOn && obj) obj->addImpulse(object().transformDirection({0, 1}) * forcePower);
    } else if (input.keyReleased(engine::Key::Space) || input.pointerReleased()) {
        engine::Tweens::kill(&object());
        engine::Tweens::rotate(&object(), kReleasedAngle, kReleaseSeconds);
    }
}

void Flip::onCollisionEnter(const engine::ContactEvent& contact) {
    if (!contact.compareTag("Player")) return;
    isOn = true;
    obj = contact.otherBody;
}

void Flip::onCollisionExit(const engine::ContactEvent& contact) {
    if (!contact.compareTag("Player")) return;
    isOn = false;
    obj.reset();
}
