/*
 * Ends the combo when an egg enters this trigger zone: vibration and sound play, the egg is
 * switched off, the combo display is turned off and the count in GameManager, which ComboAdder
 * raises, returns to zero. Once the bonus time is up the egg is only switched off, and the count
 * stays as the run left it.
 */
#include "playfield/ComboReset.h"

#include "flow/GameManager.h"
#include "flow/StageBonus.h"
#include "flow/StageManager.h"
#include "foundation/Enums.h"
#include "foundation/QAV.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ContactEvent.h"
#include "resources/AudioManager.h"
#include "resources/ParticleManager.h"
#include "resources/VibrateController.h"
#include "screens/UIGameplay.h"
#include "screens/UIManager.h"

namespace {

const bool registered = engine::ComponentRegistry::define<ComboReset>("ComboReset")
                            .field("comboResetParticle", &ComboReset::comboResetParticle)
                            .field("box", &ComboReset::box);

} // namespace

void ComboReset::start() {
    if (!box) box = object().getComponentRef<engine::BoxCollider>();
    if (box) box->setTrigger(true);
}

void ComboReset::onTriggerEnter(const engine::ContactEvent& contact) {
    QAV::Log("reset detecting other");
    if (!contact.compareTag("Egg")) return;
    // Once the bonus time is over a late egg goes quietly: the run has ended.
    StageBonus* bonus = StageManager::Instance()->bonusStageData.get();
    if (bonus && bonus->IsTimeUp()) {
        if (contact.otherObject) contact.otherObject->setActive(false);
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (gm->vibration) gm->vibration->DoVibrate(100);
    QAV::Log("reset detecting Egg");
    AudioManager::Instance()->PlaySound(Enums::SFX::LOSE);
    // Read while the egg is still active and kept for the effect at the end; a contact without an
    // object gives a default position.
    const engine::Vec2 eggAt = contact.otherObject ? contact.otherObject->position().xy() : engine::Vec2{};
    if (contact.otherObject) contact.otherObject->setActive(false);
    if (UIGameplay* ui = UIManager::Instance()->uiGameplay.get()) ui->EnableCombo(false);
    // The next catch counts from 1 again; the saved record is not touched.
    gm->combo = 0;
    if (comboResetParticle) ParticleManager::Instance()->InstantiateVfx("ComboReset", eggAt, kEffectSeconds);
}
