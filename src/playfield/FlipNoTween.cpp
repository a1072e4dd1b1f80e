/*
 * Drives a hinge motor from the pointer: a press sets its speed negative, a release sets it
 * positive, and a hold can make the waiting hand drop its egg. At most one of these takes effect
 * per frame, tried in that order, and none while the game is paused. The motor settings are a copy
 * taken at start, so a new speed reaches the joint only through setMotor.
 */
#include "playfield/FlipNoTween.h"

#include "flow/GameManager.h"
#include "foundation/Enums.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/ScreenInput.h"
#include "playfield/Flip.h"
#include "playfield/Hand.h"
#include "resources/AudioManager.h"
#include "resources/ResourceManager.h"
#include "screens/UIGameplay.h"
#include "screens/UIManager.h"

namespace {

const bool registered =
    engine::ComponentRegistry::define<FlipNoTween>("FlipNoTween").field("speed", &FlipNoTween::speed);

} // namespace

void FlipNoTween::start() {
    if (engine::Camera* main = engine::Camera::main(engine())) cam = main->ref<engine::Camera>();
    joint = object().getComponentRef<engine::HingeJoint>();
    if (joint) motor = joint->motor();
}

void FlipNoTween::update() {
    GameManager* gm = GameManager::Instance();
    if (gm->isGamePaused) return;

    const engine::Input& input = engine().system<engine::Input>();
    // An advert that is up takes every press.
    const engine::ScreenInput& field = engine().system<engine::ScreenInput>();
    const engine::Vec2 pointer = input.pointerPosition();
    // Without a camera the height is a plain share of the screen: 600 of 1000 gives 0.6 and is on
    // the play field, 800 gives 0.8 and is not.
    const float viewportY =
        cam ? cam->screenToViewport({pointer.x, pointer.y, 0}).y : pointer.y / static_cast<float>(input.screenHeight());
    const bool onPlayField = viewportY <= kPlayFieldTop;

    if (field.playFieldPointerPressed() && onPlayField) {
        motor.motorSpeed = -speed;
        if (joint) joint->setMotor(motor);
        // A flipper with no hinge only hears the drop press: nothing swings.
        if (joint) AudioManager::Instance()->PlaySoundPaced(Enums::SFX::FLIP, Flip::kSwingVolume, Flip::kSwingGap);
        gm->giantEggCount += 1;
        if (UIManager* ui = UIManager::Instance(); ui && ui->uiGameplay) {
            ui->uiGameplay->EnableGiantEggButton(gm->CanDoGiantEgg() && !gm->blackOutStage && !gm->giantEgg);
        }
        // The frame of the press ends here, so this flipper drops the egg on a later frame of the
        // hold at the earliest.
        return;
    }
    if (field.playFieldPointerHeld() && onPlayField) {
        ResourceManager* rm = ResourceManager::Instance();
        // SpawnEgg clears isFinished, so a long hold drops one egg although this test runs each
        // frame.
        if (rm->handProp && rm->handProp->isFinished) {
            if (UIManager::Instance()->currState == Enums::UISTATE::LEAVE) return;
            rm->handProp->SpawnEgg();
            return;
        }
    }
    // The pointer's place is not asked here: a press that began on the play field and is lifted
    // above it must still send the flipper back.
    if (field.playFieldPointerReleased()) {
        motor.motorSpeed = speed;
        if (joint) joint->setMotor(motor);
    }
}
