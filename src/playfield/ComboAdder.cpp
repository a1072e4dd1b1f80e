/*
 * Turns an egg entering a trigger zone into one combo step: the egg is switched off, sound,
 * vibration and effects play, the count rises, and then the label and the saved record follow it.
 * The count lives in GameManager and not here, because ComboReset sets the same number back to
 * zero.
 */
#include "playfield/ComboAdder.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/SaveData.h"
#include "flow/StageBonus.h"
#include "flow/StageManager.h"
#include "foundation/Enums.h"
#include "foundation/QAV.h"
#include "platform/animation/Tweens.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ContactEvent.h"
#include "platform/render/TextRenderer.h"
#include "resources/AudioManager.h"
#include "resources/ParticleManager.h"
#include "resources/VibrateController.h"
#include "screens/UIGameplay.h"
#include "screens/UIManager.h"

namespace {

const bool registered = engine::ComponentRegistry::define<ComboAdder>("ComboAdder")
                            .field("particleSpawn", &ComboAdder::particleSpawn)
                            .field("confettiSpawn", &ComboAdder::confettiSpawn)
                            .field("box", &ComboAdder::box);

// An unset point falls back to a default position, so the effect is still requested.
engine::Vec2 where(const engine::Ref<engine::SceneObject>& point) {
    return point ? point->position().xy() : engine::Vec2{};
}

} // namespace

void ComboAdder::start() {
    if (!box) box = object().getComponentRef<engine::BoxCollider>();
    // As a trigger the box lets the egg fall in and reports it through onTriggerEnter instead of
    // blocking it.
    if (box) box->setTrigger(true);
}

void ComboAdder::onTriggerEnter(const engine::ContactEvent& contact) {
    QAV::Log("its detecting other");
    if (!contact.compareTag("Egg")) return;
    // Comes before the time check below, so a late egg disappears too although it no longer
    // counts.
    if (contact.otherObject) contact.otherObject->setActive(false);

    StageManager* sm = StageManager::Instance();
    // Once the bonus time is over a late egg is swallowed without effect.
    if (sm->bonusStageData && sm->bonusStageData->IsTimeUp()) return;
    QAV::Log("its detecting Egg");

    GameManager* gm = GameManager::Instance();
    AudioManager::Instance()->PlaySound(Enums::SFX::WOHOO);
    if (gm->vibration) gm->vibration->DoVibrate(10);
    ParticleManager* particles = ParticleManager::Instance();
    particles->InstantiateVfx("Confetti", where(confettiSpawn), kEffectSeconds);
    particles->InstantiateVfx("Firework_win", where(particleSpawn), kEffectSeconds);

    UIGameplay* ui = UIManager::Instance()->uiGameplay.get();
    if (ui) ui->EnableCombo(true);
    // Raised before its readers, so the bonus stage, the label and the record test see the new
    // count: a combo of 4 becomes 5 here and the label reads 5x.
    gm->combo += 1;
    if (sm->bonusStageData) sm->bonusStageData->CountCatch(gm->combo);
    if (ui && ui->comboText) {
        ui->comboText->text = std::to_string(gm->combo) + "x";
        engine::SceneObject* label = &ui->comboText->object();
        // Restart the punch from the plain size so quick catches never add up.
        label->setLocalScale(engine::Vec3::one());
        // A punch still running must end before the next one starts, or two tweens would drive the
        // same scale.
        engine::Tweens::kill(label);
        engine::Tweens::punchScale(label, {0.5f, 0.5f, 0.5f}, 0.3f, 10, 1.0f);
    }

    SaveData* save = gm->saveData.get();
    // Only a strictly higher combo is stored: with a record of 5, another 5 changes nothing and a
    // 6 replaces it.
    if (save && gm->combo > save->MaxCombo()) {
        save->MaxCombo(gm->combo);
        if (sm->bonusStageData) sm->bonusStageData->UpdateMaxCombo(save->MaxCombo());
    }
}
