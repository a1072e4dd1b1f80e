#include "playfield/Magnet.h"

#include "platform/ComponentRegistry.h"
#include "platform/Rigidbody.h"

namespace {
const bool poleNames =
    engine::ComponentRegistry::defineEnum<Magnet::Pole>({{Magnet::Pole::North, "North"}, {Magnet::Pole::South, "South"}});
const bool registered = engine::ComponentRegistry::define<Magnet>("Magnet")
                            .field("MagnetForce", &Magnet::MagnetForce)
                            .field("MagneticPole", &Magnet::MagneticPole)
                            .field("RigidBody", &Magnet::RigidBody)
                            .field("isMagnetActive", &Magnet::isMagnetActive);
}
