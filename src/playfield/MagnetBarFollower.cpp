#include "playfield/MagnetBarFollower.h"

#include "platform/core/ComponentRegistry.h"
#include "playfield/Magnet.h"

namespace {
const bool registered = engine::ComponentRegistry::define<MagnetBarFollower>("MagnetBarFollower");
}

void MagnetBarFollower::update() {
    Magnet* magnet = object().getComponent<Magnet>();
    if (!magnet || !magnet->magnetBar) return;
    const bool on = magnet->isMagnetActive;
    if (shown_ && on == lit_) return;
    // The switch the scene controls use: it lights or darkens the bar of a South magnet.
    magnet->SetMagnetActive(on);
    shown_ = true;
    lit_ = on;
}
