#pragma once

#include "Sound.h"

namespace synth {

// The two music loops. Each is a whole number of bars long, starts from
// silence and lets its last notes die away before the end, so played on a
// loop it joins without a click.
namespace music {

Sound mainTheme();  // calm, for the menu and the stages
Sound bonusTheme(); // upbeat, for the bonus stage

} // namespace music

} // namespace synth
