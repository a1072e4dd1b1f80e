/*
 * Plays a splash when the player's egg first touches the zone and stays quiet until the whole egg
 * has left. isSplash is the latch that holds back further splashes, and the contact record in egg_
 * decides when it opens again.
 */
#include "playfield/EggParticle.h"

#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/ContactEvent.h"
#include "resources/AudioManager.h"
#include "resources/ParticleManager.h"

namespace {

const bool particleNames =
    engine::ComponentRegistry::defineEnum<Enums::PARTICLE>({{Enums::PARTICLE::BLUE_SPLASH, "BLUE_SPLASH"},
                                                            {Enums::PARTICLE::YELLOW_SPLASH, "YELLOW_SPLASH"},
                                                            {Enums::PARTICLE::REDDARK_SPLASH, "REDDARK_SPLASH"}});

const bool registered = engine::ComponentRegistry::define<EggParticle>("EggParticle")
                            .field("particleType", &EggParticle::particleType)
                            .field("isSplash", &EggParticle::isSplash);

} // namespace

void EggParticle::onTriggerEnter(const engine::ContactEvent& contact) {
    if (!contact.compareTag("Player")) return;
    // Recorded before the early return: parts that follow the first must be known too, or the dip
    // would end while they are still in.
    egg_.enter(contact);
    if (isSplash) return;
    isSplash = true;
    AudioManager::Instance()->PlaySound(Enums::SFX::WATER_SPLASH);
    const engine::Vec2 eggAt = contact.otherObject ? contact.otherObject->position().xy() : engine::Vec2{};
    // The effect name ends in the enum's number, so a type with the value 1 asks for "Splash1";
    // renumbering PARTICLE would change which effect plays.
    const std::string effect = "Splash" + std::to_string(static_cast<int>(particleType));
    ParticleManager::Instance()->InstantiateVfx(effect, eggAt, kEffectSeconds);
}

void EggParticle::onTriggerExit(const engine::ContactEvent& contact) {
    if (contact.compareTag("Player") && egg_.leave(contact)) isSplash = false;
}
