/*
 * Shows or hides a magnet's signal lamp and sparks by activating their objects; unset effects are
 * skipped.
 */
#include "playfield/MagnetBar.h"

#include "platform/core/ComponentRegistry.h"

namespace {
const bool registered = engine::ComponentRegistry::define<MagnetBar>("MagnetBar")
                            .field("signal", &MagnetBar::signal)
                            .field("electricMagnet", &MagnetBar::electricMagnet);

void play(const engine::Ref<engine::SceneObject>& effect, bool on) {
    if (engine::SceneObject* o = effect.get()) o->setActive(on);
}
} // namespace

void MagnetBar::SetSignal(bool isActive) {
    play(signal, isActive);
    // The constructor makes two entries, but the vector is public and may be resized, so each
    // index is checked.
    if (electricMagnet.size() > 0) play(electricMagnet[0], isActive);
    if (electricMagnet.size() > 1) play(electricMagnet[1], isActive);
}
