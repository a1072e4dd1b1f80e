/*
 * Registers the magnet's pole names and fields, and switches the magnet, passing the new state on
 * to the bar if it is a South one.
 */
#include "playfield/Magnet.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "playfield/MagnetBar.h"

namespace {
const bool poleNames = engine::ComponentRegistry::defineEnum<Magnet::Pole>(
    {{Magnet::Pole::North, "North"}, {Magnet::Pole::South, "South"}});
const bool registered = engine::ComponentRegistry::define<Magnet>("Magnet")
                            .field("MagnetForce", &Magnet::MagnetForce)
                            .field("MagneticPole", &Magnet::MagneticPole)
                            .field("RigidBody", &Magnet::RigidBody)
                            .field("magnetBar", &Magnet::magnetBar)
                            .field("isMagnetActive", &Magnet::isMagnetActive);
} // namespace

void Magnet::SetMagnetActive(bool isActive) {
    isMagnetActive = isActive;
    // A North magnet changes only its flag, even with a bar assigned. A South magnet without a bar
    // is still switched.
    if (MagneticPole == Pole::South) {
        if (MagnetBar* bar = magnetBar.get()) bar->SetSignal(isActive);
    }
}
