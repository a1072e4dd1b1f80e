#pragma once

#include "Sound.h"

namespace synth {

// The game's one-shot effects. Each returns the raw mix; the caller
// finishes it (offset removal, fades, level).
namespace effects {

Sound click();       // a button tap: a soft, short pop
Sound win();         // a short rising fanfare ending on a bright chord
Sound lose();        // the egg cracks: crunchy shell bits, a thud, a falling "oops"
Sound leave();       // leaving the game: a falling three-note figure and a whoosh
Sound pause();       // a two-note chime
Sound bounce();      // the egg lands on the pan: a springy boing
Sound particle();    // praise sparkle: a quick rising run of chimes
Sound wohoo();       // a cheerful "woo-hoo" cheer
Sound waterSplash(); // the egg drops into water: a splash and bubbles
Sound hit();         // the egg knocks on a plank, wall or flipper: a short hollow tock
Sound flip();        // a flipper swings: a quick low swish with a soft clack
Sound drop();        // the hand lets the egg go: a soft release and a short falling whistle
Sound land();        // the egg settles in the pan: a warm metal ring under a soft thump

} // namespace effects

} // namespace synth
