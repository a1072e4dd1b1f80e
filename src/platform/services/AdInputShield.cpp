/*
 * Decides at each press whether the advert or the game owns the gesture, and holds to that until
 * the release.
 */
#include "platform/services/AdInputShield.h"

#include "platform/services/AdNetwork.h"
#include "platform/services/HouseAdPainter.h"

namespace engine {

bool AdInputShield::takesPointer(Phase phase, Vec2 viewport, float aspect) {
    if (phase != Phase::Down) {
        const bool taken = gestureTaken_;
        // Cleared only after the old value is read, so the release goes where its press went.
        if (phase == Phase::Up) gestureTaken_ = false;
        return taken;
    }
    const AdNetwork::Screen screen = network_.screen();
    if (network_.takingInput()) {
        // Set before the close button is tried, so the rest of this gesture stays away from the
        // game even once the advert has closed.
        gestureTaken_ = true;
        if (HouseAdPainter::closeButton(aspect).contains(viewport)) network_.pressClose();
        return true;
    }
    if (screen.bannerVisible && HouseAdPainter::banner(screen.bannerPosition).contains(viewport)) {
        gestureTaken_ = true;
        network_.pressBanner();
        return true;
    }
    gestureTaken_ = false;
    return false;
}

bool AdInputShield::takesKey() { return network_.takingInput(); }

} // namespace engine
