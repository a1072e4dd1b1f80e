/*
 * Applies the magnet forces in each physics step. fixedUpdate walks the game manager's list and
 * asks forceOn for the force on each entry; forceOn combines the CalculateGilbertForce results of
 * the accepted sources and caps the total.
 */
#include "playfield/MagnetWorld.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "playfield/Magnet.h"

namespace {
const bool registered = engine::ComponentRegistry::define<MagnetWorld>("MagnetWorld")
                            .field("Permeability", &MagnetWorld::Permeability)
                            .field("MaxForce", &MagnetWorld::MaxForce);

constexpr float kShortestDistance = 0.00001f;

// v / |v|, or zero for a vector too short to have a direction.
engine::Vec3 unit(engine::Vec3 v, float shortest) {
    const float length = v.length();
    if (length <= shortest) return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

engine::Vec3 divided(engine::Vec3 v, float d) { return {v.x / d, v.y / d, v.z / d}; }

// Two magnets on one body (or two loose ones) never act on each other.
bool sameParent(const Magnet& a, const Magnet& b) { return a.object().parent() == b.object().parent(); }
} // namespace

// The result points from magnet1 to magnet2 for opposite poles and the other way for equal ones.
// Magnets at the same spot give zero instead of a division by zero. With strengths 10 and 10 and
// permeability 0.05, s is 5 / 125.66, about 0.04; forceOn then multiplies by 100, giving about 4,
// so the strengths count twice.
engine::Vec3 MagnetWorld::CalculateGilbertForce(const Magnet& magnet1, const Magnet& magnet2) const {
    const engine::Vec3 r = magnet2.object().position() - magnet1.object().position();
    float s = Permeability * magnet1.MagnetForce * magnet2.MagnetForce / kFourPiTimesTen;
    if (magnet1.MagneticPole == magnet2.MagneticPole) s = -s;
    return unit(r, kShortestDistance) * s;
}

// Writes force only when it returns true; the caller must not read it otherwise.
bool MagnetWorld::forceOn(const GameManager& gm, int i, engine::Vec3& force) const {
    const auto& magnets = gm.magnets;
    const Magnet* m1 = magnets[i].get();
    if (!m1 || !m1->isMagnetActive || !m1->RigidBody || !m1->object().compareTag("Player")) return false;

    // magnetLength may be larger than the list, so the smaller of the two bounds the loop.
    const int count = std::min(gm.magnetLength, static_cast<int>(magnets.size()));
    engine::Vec3 f{0, 0, 0};
    int c = 0;
    for (int j = 0; j < count; ++j) {
        if (j == i) continue;
        const Magnet* m2 = magnets[j].get();
        if (!m2 || !m2->isMagnetActive || m2->MagnetForce < kMinSourceForce || sameParent(*m1, *m2)) continue;
        const engine::Vec3 g = CalculateGilbertForce(*m1, *m2);
        // Skipped sources do not raise the divisor. List order matters: of three sources the last
        // weighs 1/3 and the first two 1/6 each.
        ++c;
        // Divided after every contribution: with a, b, d this gives ((a + b) / 2 + d) / 3.
        f = divided(f + g * (m1->MagnetForce * m2->MagnetForce), static_cast<float>(c));
    }
    if (f.length() > MaxForce) f = unit(f, 0.0f) * MaxForce;
    force = f;
    return true;
}

void MagnetWorld::fixedUpdate() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->magnetLength < 1) return;
    const int count = std::min(gm->magnetLength, static_cast<int>(gm->magnets.size()));
    for (int i = 0; i < count; ++i) {
        engine::Vec3 f;
        if (!forceOn(*gm, i, f)) continue;
        const Magnet& m1 = *gm->magnets[i];
        // At the magnet, so an off-centre magnet also turns the egg.
        m1.RigidBody->addForceAtPosition({f.x, f.y}, m1.object().position().xy());
    }
}
