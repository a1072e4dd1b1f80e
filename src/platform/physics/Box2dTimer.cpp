// Box2D's profiling timer, without the clock.
//
// Box2D times its own work with b2Timer: the whole step, each island's three
// solver phases, and every time-of-impact search (two clock reads each; the
// player's egg has six bullet parts, so a play step makes dozens of them).
// The readings only fill the world's b2Profile and two global counters, which
// the game never reads, and on a virtual machine each reading is a costly
// clock call (about 15 % of a play frame). The library itself calls these three
// functions through its symbol table, so the definitions here, linked into the
// game's own binary, are the ones it uses: the timer starts at zero and reads
// zero, and the profile stays zero. The simulation never looks at the timer.

#include <box2d/b2_timer.h>

b2Timer::b2Timer() { Reset(); }

void b2Timer::Reset() {
    m_start_sec = 0;
    m_start_usec = 0;
}

float b2Timer::GetMilliseconds() const { return 0.0f; }
