/*
 * Gathers path prefixes and counts as static members; callers append the rest, as in STAGE_PATH +
 * "Stage" + "1", which gives "Prefabs/Stage/Stage1".
 */
#pragma once

#include <string>

// Fixed resource paths and limits of the game.
class Const {
public:
    static inline const std::string RESOURCES_PATH = "Prefabs/";
    static inline const std::string BULLET_PATH = "Prefabs/Bullets/Bullet";
    static inline const std::string PLAYER_PATH = "Prefabs/Players/";
    static inline const std::string ENEMY_PATH = "Prefabs/Enemies/Enemy";
    static inline const std::string OBSTACLE_PATH = "Prefabs/Obstacles/";
    static inline const std::string STAGE_PATH = "Prefabs/Stage/";
    static inline const std::string PARTICLE_PATH = "Prefabs/Particles/";
    static inline const std::string UI_PATH = "Prefabs/UI/";
    static inline const std::string SFX_PATH = "Audio/SFX/";
    static inline const std::string BGM_PATH = "Audio/BGM/";

    // Sizes the stage tables and is the divisor that wraps the progress.
    static constexpr int MAX_STAGE = 205;
    static constexpr int MAX_BG_COLOR = 0;
    static constexpr int MAX_HAND = 4;
    // Matches Enums::SFX values 0 to 8; the four play-field sounds follow at 9 to 12, so the
    // counts and the enum must change together.
    static constexpr int TOTAL_SFX = 9;
    // The play-field sounds after them in SFX (hit, flip, drop, land).
    static constexpr int TOTAL_PLAY_SFX = 4;
    static constexpr int TOTAL_BGM = 2;
};
