/*
 * Collects the magnets on and beneath its object at start and copies one strength into them, then
 * and at each SetMagnetForce; a magnet added later is not reached.
 */
#include "playfield/ElectroMagnet.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "playfield/Magnet.h"

namespace {
const bool registered =
    engine::ComponentRegistry::define<ElectroMagnet>("ElectroMagnet").field("MagnetForce", &ElectroMagnet::MagnetForce);
}

void ElectroMagnet::start() {
    m_magnets.clear();
    for (Magnet* m : object().getComponentsInChildren<Magnet>()) m_magnets.push_back(m->ref<Magnet>());
    shareForce();
}

void ElectroMagnet::SetMagnetForce(float force) {
    MagnetForce = force;
    shareForce();
}

void ElectroMagnet::shareForce() {
    for (const auto& m : m_magnets) {
        // A reference may have gone empty since start.
        if (m) m->MagnetForce = MagnetForce;
    }
}
