#include "playfield/MagnetTrigger.h"

#include "flow/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ContactEvent.h"
#include "playfield/Magnet.h"

namespace {
const bool registered = engine::ComponentRegistry::define<MagnetTrigger>("MagnetTrigger");
}

void MagnetTrigger::start() { boxCollider = object().getComponentRef<engine::BoxCollider>(); }

void MagnetTrigger::onTriggerEnter(const engine::ContactEvent& contact) {
    if (!contact.compareTag("Player")) return;
    // Every entry, also the copies appended by later egg spawns; the bars are
    // left as they are.
    for (const auto& m : GameManager::Instance()->magnets) {
        if (m && m->MagneticPole == Magnet::Pole::South) m->isMagnetActive = true;
    }
}
