#pragma once

#include "platform/Math.h"

namespace engine {

class AdNetwork;

// Keeps the player's input away from the game while an advert has it. A press made
// while a full-screen advert is up belongs to the advert: on its close button it
// closes it, anywhere else it does nothing, and neither the press nor its moves and
// release reach the game. A press on a visible banner opens the banner instead.
// Keys are held back while a full-screen advert is up. A gesture that began before
// the advert came up ends in the game, so nothing stays held there.
//
// The drivers ask it about every pointer and key event before the game sees it.
class AdInputShield {
public:
    enum class Phase { Down, Move, Up };

    explicit AdInputShield(AdNetwork& network) : network_(network) {}

    // `viewport` is 0..1 from the bottom left, y up; `aspect` the picture's height
    // over its width. True when the event is the advert's and the game must not get it.
    bool takesPointer(Phase phase, Vec2 viewport, float aspect);
    bool takesKey();

private:
    AdNetwork& network_;
    bool gestureTaken_ = false;
};

} // namespace engine
