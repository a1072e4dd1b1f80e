#pragma once

#include <cstdint>

namespace Enums {

enum class UISTATE : std::int32_t { MENU = 0, INGAME = 1, WIN = 2, LEAVE = 3, PAUSE = 4 };

enum class SFX : std::int32_t {
    CLICK = 0,
    WIN = 1,
    LOSE = 2,
    EXIT = 3,
    PAUSE = 4,
    BOUNCE = 5,
    PARTICLE = 6,
    WOHOO = 7,
    WATER_SPLASH = 8,
    // The play field heard: the egg knocking on the stage, a flipper swing, the
    // hand letting go, the egg landing in the pan.
    HIT = 9,
    FLIP = 10,
    DROP = 11,
    LAND = 12
};

enum class BGM : std::int32_t { BGM = 0, BONUS = 1 };

// Water splash kinds; the number is appended to "Splash" to name the effect.
enum class PARTICLE : std::int32_t { BLUE_SPLASH = 1, YELLOW_SPLASH = 2, REDDARK_SPLASH = 3 };

enum class HAPTICS : std::int32_t { LIGHT = 1, MEDIUM = 2, HEAVY = 3, SUCCESS = 4, WARNING = 5, FAILURE = 6 };

enum class OBSTACLE : std::int32_t {
    STONE = 1,
    PUDDLE = 2,
    TREE = 3,
    SPIKE = 4,
    WALL = 5,
    BOX = 6,
    TOMBSTONE = 7,
    BONFIRE = 8,
    PILLAR = 9
};

enum class CHARACTER : std::int32_t { DUMMY = 0 };

} // namespace Enums
