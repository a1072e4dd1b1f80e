/*
 * Turns a collision into a sound whose volume grows with the speed of the knock, and adds a
 * vibration to a hard one. The vibration waits on the paced sound, so a knock that is not sounded
 * does not vibrate either.
 */
#include "playfield/EggImpact.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/physics/ContactEvent.h"
#include "resources/AudioManager.h"
#include "resources/VibrateController.h"

namespace {

const bool registered = engine::ComponentRegistry::define<EggImpact>("EggImpact")
                            .field("minSpeed", &EggImpact::minSpeed)
                            .field("fullSpeed", &EggImpact::fullSpeed)
                            .field("hardSpeed", &EggImpact::hardSpeed)
                            .field("minGap", &EggImpact::minGap);

} // namespace

float EggImpact::VolumeFor(float speed) const {
    if (speed < minSpeed) return 0.0f;
    // The floor keeps the division valid when fullSpeed is not above minSpeed.
    const float span = std::max(fullSpeed - minSpeed, 0.001f);
    const float share = std::clamp((speed - minSpeed) / span, 0.0f, 1.0f);
    // With the default speeds a knock at 5.75 lies halfway between 1.5 and 10, so the volume is
    // 0.2 + 0.8 * 0.5 = 0.6.
    return kQuietest + (1.0f - kQuietest) * share;
}

void EggImpact::onCollisionEnter(const engine::ContactEvent& contact) {
    // The egg's own parts touching each other are not knocks.
    if (contact.isTrigger || contact.compareTag("Player")) return;
    const engine::Vec2 v = contact.relativeVelocity;
    const engine::Vec2 n = contact.normal;
    // Only motion along the normal counts, so sliding along a surface adds nothing; the sign is
    // dropped because the normal may point either way.
    const float speed = std::fabs(v.x * n.x + v.y * n.y);
    const float volume = VolumeFor(speed);
    if (volume <= 0.0f) return;
    AudioManager* audio = AudioManager::Instance();
    if (!audio || !audio->PlaySoundPaced(Enums::SFX::HIT, volume, minGap)) return;
    if (speed < hardSpeed) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->vibration) gm->vibration->DoVibrate(kHardHitMs);
}
